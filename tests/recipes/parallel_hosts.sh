#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# The README's recipe for spreading a file list over several hosts, with local workers in place
# of the hosts: GNU parallel hands pieces of one explicit file list to quorvex-scan
# --files-from -, keeps the pieces' output in order (-k), and awk keeps each address at its
# first occurrence. The result must be byte for byte that of one quorvex-scan run over the same
# list. The tree holds a few hundred files in several folders whose addresses recur across
# files and folders in changing case, so the merge has duplicates to drop.
#   parallel_hosts.sh QUORVEX-SCAN
set -euo pipefail
scan=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-parallel-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

# A reproducible tree: 360 files in 6 folders, 1 to 6 addresses each from a pool of 500, some
# written in capitals, between filler text.
tree="$work/baum"
RANDOM=7
folders=("$tree/kunden" "$tree/kunden/2025" "$tree/lieferanten" "$tree/archiv/alt" "$tree/archiv/neu"
         "$tree/Ablage mit Leerzeichen")
mkdir -p "${folders[@]}"
pool=()
for ((i = 0; i < 500; i++)); do pool+=("person$i@firma$((i % 13)).de"); done
for ((f = 0; f < 360; f++)); do
  folder=${folders[f % ${#folders[@]}]}
  {
    for ((a = 0; a <= RANDOM % 6; a++)); do
      address=${pool[RANDOM % ${#pool[@]}]}
      if ((RANDOM % 4 == 0)); then address=${address^^}; fi
      printf 'Betreff: Angebot %d\r\nAn: %s, Kopie an Nr. %d\r\n' "$RANDOM" "$address" "$RANDOM"
    done
  } > "$folder/nachricht-$f.eml"
done
printf 'Grüße von ümlaut@straße.de und person1@firma1.de\n' > "$tree/kunden/Grüße.txt"
printf 'neuzeile@firma3.de\n' > "$tree/lieferanten/mit
Zeilenumbruch.txt"

# The order of a list is the order of the scan; a shuffled list shows that it is kept.
find "$tree" -type f -print0 | sort -z | shuf -z --random-source=<(yes) > "$work/liste.nul"
tr '\0' '\n' < "$work/liste.nul" | grep -v 'mit$' | grep -v '^Zeilenumbruch.txt$' > "$work/liste.txt"
[ "$(wc -l < "$work/liste.txt")" -ge 360 ] || fail "die Dateiliste ist zu kurz"

# Two local workers stand for the hosts; small blocks make many pieces out of the short list.
printf '2/:\n' > "$work/rechner"

compare() {  # NAME LIST PARALLEL-OPTIONS... -- SCAN-OPTIONS...   (MERGE_KEY: the field kept once, 0 the line)
  local name=$1 list=$2
  shift 2
  local parallel_options=()
  while [ "$1" != -- ]; do parallel_options+=("$1"); shift; done
  shift
  local one="$work/$name-ein-lauf.txt" many="$work/$name-verteilt.txt" log="$work/$name-jobs.log"
  local status=0
  "$scan" --jobs 1 "$@" --files-from "$list" > "$one" || status=$?
  [ "$status" -eq 0 ] || fail "$name: ein Lauf über die Liste endete mit $status"
  parallel --pipe -k --block 2k "${parallel_options[@]}" --joblog "$log" --sshloginfile "$work/rechner" \
    "$scan" "$@" --files-from - < "$list" | awk -F '\t' -v key="${MERGE_KEY:-0}" '!seen[$key]++' > "$many" ||
    fail "$name: parallel endete mit ${PIPESTATUS[0]}"
  local pieces=$(($(wc -l < "$log") - 1))
  [ "$pieces" -ge 4 ] || fail "$name: die Liste wurde nur in $pieces Stücke geteilt"
  [ "$(wc -l < "$one")" -ge 50 ] || fail "$name: ein Lauf fand nur $(wc -l < "$one") Adressen"
  if ! cmp -s "$one" "$many"; then
    diff "$one" "$many" | head -n 20 >&2
    fail "$name: verteilt ($pieces Stücke) ergibt nicht dasselbe wie ein Lauf"
  fi
  echo "$name: $(wc -l < "$one") Adressen, verteilt auf $pieces Stücke gleich wie ein Lauf"
}

compare zeilen "$work/liste.txt" --
compare nullzeichen "$work/liste.nul" --recend '\0' -- --exclude person7
# With the sources, the first line of each address is kept (the address is its first field).
MERGE_KEY=1 compare fundstellen "$work/liste.txt" -- --with-source
