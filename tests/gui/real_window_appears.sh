#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Starts the real program on a virtual X server and looks for its window titled "Quorvex".
# Exit 77 (skipped) where no virtual X server can be started.
program=$1
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run fehlt: übersprungen"; exit 77; }
if command -v xdotool >/dev/null 2>&1; then
  find_window='xdotool search --onlyvisible --name "^Quorvex\$"'
elif command -v xwininfo >/dev/null 2>&1; then
  find_window='xwininfo -root -tree | grep -q "\"Quorvex\""'
else
  echo "weder xdotool noch xwininfo vorhanden: übersprungen"; exit 77
fi
export PROGRAM="$program" FIND_WINDOW="$find_window"
xvfb-run -a sh -c '
  "$PROGRAM" & pid=$!
  found=1
  for attempt in $(seq 1 100); do
    if eval "$FIND_WINDOW" >/dev/null 2>&1; then found=0; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit $found
'
status=$?
[ $status -eq 0 ] && echo "Fenster \"Quorvex\" gefunden" || echo "Fenster \"Quorvex\" nicht gefunden"
exit $status
