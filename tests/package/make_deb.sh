#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Makes the Debian package for the package.* tests with scripts/build-deb (a hardened build of
# its own in OUT/build), copies it to OUT/quorvex.deb and unpacks it into OUT/root.
#   make_deb.sh SOURCE-FOLDER OUT
set -eu
source_dir=$1
out=$2
rm -rf "$out/root" "$out/quorvex.deb"
mkdir -p "$out"
"$source_dir/scripts/build-deb" "$out/build"
set -- "$out"/build/quorvex_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FEHLER: statt eines Pakets in $out/build: $*" >&2; exit 1; }
cp "$1" "$out/quorvex.deb"
dpkg-deb -x "$out/quorvex.deb" "$out/root"
