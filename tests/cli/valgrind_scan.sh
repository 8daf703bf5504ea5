#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# quorvex-scan under valgrind's memcheck on a small generated tree: the walk (with a link back
# up and a dangling link), the reading and the scan of text and binary files, the list file.
# Any invalid read or write, any use of uninitialised memory and any leak fails the test.
#   valgrind_scan.sh VALGRIND QUORVEX-SCAN
set -eu
valgrind=$1
scan=$2
tree=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-valgrind-XXXXXX")
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/D/sub/tiefer" "$tree/D/leer" "$tree/D/.versteckt"
printf 'Gruss an Zora@Beispiel.DE, und Anna@Firma.com.\r\n' > "$tree/D/brief.txt"
printf 'bert@werk.de' > "$tree/D/sub/ohne-zeilenende.txt"
printf '\000\377carl@post.org\000\344x@y.de ab@cd@ef.de -dora@heim.info-\n' > "$tree/D/sub/tiefer/binaer.bin"
printf 'geheim@versteckt.de\n' > "$tree/D/.versteckt/nicht.txt"
: > "$tree/D/leer.txt"
ln -s .. "$tree/D/sub/hoch"

memcheck() {
  "$valgrind" --tool=memcheck --error-exitcode=1 --leak-check=full --quiet "$scan" "$@"
}

fail() { echo "FEHLER: $*" >&2; exit 1; }

out=$(memcheck --sort "$tree/D") || fail "quorvex-scan --sort endete mit $?"
[ "$out" = "$(printf 'anna@firma.com\nbert@werk.de\ncarl@post.org\ndora@heim.info\nzora@beispiel.de')" ] ||
  fail "unerwartete Ausgabe: $out"

memcheck --jobs 1 -o "$tree/liste.csv" --csv "$tree/D/brief.txt" "$tree/D" ||
  fail "quorvex-scan -o endete mit $?"
[ "$(head -n 1 "$tree/liste.csv")" = "$(printf 'E-Mail-Adresse\r')" ] || fail "CSV-Datei ohne Kopfzeile"

# A skipped entry and a refused path: the warning paths, status 2 (valgrind's errors give 1).
ln -s "$tree/nirgends" "$tree/D/kaputt"
status=0
memcheck "$tree/D" "$tree/fehlt" > /dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "mit übersprungenen Einträgen: Status $status statt 2"
echo "memcheck ohne Befund"
