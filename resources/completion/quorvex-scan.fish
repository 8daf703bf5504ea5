# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# fish completion for quorvex-scan: paths as arguments, the options with their German help.

complete -c quorvex-scan -s o -l output -r -F -d 'Die Liste in DATEI schreiben wie "Liste sichern"'
complete -c quorvex-scan -l csv -d 'Mit -o: als CSV-Datei mit der Kopfzeile "E-Mail-Adresse"'
complete -c quorvex-scan -l sort -d 'Aufsteigend sortiert, erst nach dem Durchsuchen ausgeben'
complete -c quorvex-scan -s d -l deep -d 'Tiefensuche: auch in Mail-Teilen, Archiven, Office, PDF, UTF-16'
complete -c quorvex-scan -l rules -x -a 'heute klassisch' -d 'Welche Adressen gelten: klassisch (Vorgabe) oder heute'
complete -c quorvex-scan -l deep-timeout -x -d 'Tiefensuche: höchstens SEKUNDEN an einer Datei entpacken'
complete -c quorvex-scan -l with-source -d 'Hinter jeder Adresse die Datei, wo sie zuerst stand'
complete -c quorvex-scan -l json -d 'Jede Adresse als JSON-Objekt mit Fundstelle'
complete -c quorvex-scan -l contains -x -d 'Nur Adressen, die TEXT enthalten'
complete -c quorvex-scan -l exclude -x -d 'Keine Adressen, die TEXT enthalten'
complete -c quorvex-scan -l files-from -r -F -d 'Weitere Pfade aus der Datei LISTE lesen'
complete -c quorvex-scan -l hidden -d 'Auch Namen durchsuchen, die mit "." beginnen'
complete -c quorvex-scan -s j -l jobs -x -d 'N Dateien zugleich lesen und durchsuchen'
complete -c quorvex-scan -l line-buffered -d 'Jede Zeile sofort ausgeben'
complete -c quorvex-scan -l progress -d 'Den Fortschritt zeigen'
complete -c quorvex-scan -l no-progress -d 'Keinen Fortschritt zeigen'
complete -c quorvex-scan -s q -l quiet -d 'Keine Meldungen zu einzelnen Pfaden und Dateien'
complete -c quorvex-scan -l stats -d 'Am Ende eine Übersicht zeigen'
complete -c quorvex-scan -s h -l help -d 'Die Hilfe zeigen'
complete -c quorvex-scan -s V -l version -d 'Die Versionsnummer zeigen'
