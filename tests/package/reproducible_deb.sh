#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# The package is reproducible: built a second time from the same source, into a build folder of
# its own at another path (one level deeper) and a later time, it has the same bytes as the first.
# The second build compiles everything afresh, without the compiler cache, so a cached object
# that a clean compile would not give fails the comparison instead of hiding in both packages.
#   reproducible_deb.sh SOURCE-FOLDER FIRST-PACKAGE OUT
set -eu
source_dir=$1
first=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
sleep 1  # every file of the second build is younger than those of the first
CCACHE_DISABLE=1 "$source_dir/scripts/build-deb" "$out/tiefer/zweiter-bau" > "$out/bau.log" 2>&1 || { tail -n 40 "$out/bau.log" >&2; exit 1; }
set -- "$out"/tiefer/zweiter-bau/quorvex_*.deb
if ! cmp "$first" "$1"; then
  echo "FEHLER: zwei Bauten desselben Quelltexts ergeben verschiedene Pakete" >&2
  (cd "$out" && mkdir a b && dpkg-deb -R "$first" a && dpkg-deb -R "$1" b && diff -r a b | head -n 20) >&2 || true
  exit 1
fi
echo "zwei Bauten, dasselbe Paket: $(sha256sum < "$1" | cut -c1-16)"
