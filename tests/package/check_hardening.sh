#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# The packaged programs are built the way Debian builds its own: every compile command of the
# packaging build holds every flag dpkg-buildflags gives (fortified functions, stack protector,
# format checks), and each program is position independent, has its relocations made read-only
# and bound at start (RELRO, BIND_NOW), calls the stack protector, carries no library search
# path (RPATH/RUNPATH) and no symbol table or debug sections.
#   check_hardening.sh SOURCE-FOLDER OUT      (OUT as make_deb.sh left it)
set -euo pipefail
source_dir=$1
out=$2
problems=0
fail() { echo "FEHLER: $*" >&2; problems=$((problems + 1)); }

# Asked as scripts/build-deb asks: from the source folder, with all hardening features.
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
flags=$(cd "$source_dir" && echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)")
commands=$(grep '"command":' "$out/build/compile_commands.json") || true
[ -n "$commands" ] || fail "keine Übersetzungsbefehle in $out/build/compile_commands.json"
for flag in $flags; do
  without=$(grep -v -F -e " $flag " <<<"$commands" | head -n 1) || true
  [ -z "$without" ] || fail "ohne $flag übersetzt: ${without:0:200}"
done

for program in usr/bin/quorvex-scan usr/lib/quorvex/quorvex usr/lib/quorvex/deep/quorvex-decode; do
  elf="$out/root/$program"
  [ -f "$elf" ] || { fail "$program fehlt"; continue; }
  # Each output is kept whole first: grep -q stops reading early, which pipefail would count.
  header=$(readelf -hW "$elf")
  segments=$(readelf -lW "$elf")
  dynamic=$(readelf -dW "$elf")
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$program ist nicht positionsunabhängig (PIE)"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$program hat kein RELRO"
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$program bindet nicht beim Start (BIND_NOW)"
  if grep -Eq '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then
    fail "$program hat einen Suchpfad: $(grep -E '\((RPATH|RUNPATH)\)' <<<"$dynamic")"
  fi
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program ruft den Stapelschutz nicht auf"
  sections=$(readelf -SW "$elf")
  if grep -Eq '\.symtab|\.debug_|\.comment' <<<"$sections"; then
    left=$(grep -Eo '\.symtab|\.debug_[a-z_]+|\.comment' <<<"$sections" | sort -u | tr '\n' ' ')
    fail "$program ist nicht ganz gestrippt: $left"
  fi
done

[ "$problems" -eq 0 ] || exit 1
echo "gehärtet, gestrippt, ohne Suchpfad: usr/bin/quorvex-scan usr/lib/quorvex/quorvex usr/lib/quorvex/deep/quorvex-decode"
