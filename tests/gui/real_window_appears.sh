#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Starts the real program on a virtual X server and looks for its window titled "Quorvex".
# xvfb-run and xdotool (or xwininfo) come with scripts/ensure-packages; without them the
# check fails rather than passing over the window unseen.
program=$1
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run fehlt (scripts/ensure-packages)"; exit 1; }
if command -v xdotool >/dev/null 2>&1; then
  find_window='xdotool search --onlyvisible --name "^Quorvex\$"'
  server_answers='xdotool getdisplaygeometry'
elif command -v xwininfo >/dev/null 2>&1; then
  find_window='xwininfo -root -tree | grep -q "\"Quorvex\""'
  server_answers='xwininfo -root'
else
  echo "weder xdotool noch xwininfo vorhanden (scripts/ensure-packages)"; exit 1
fi
export PROGRAM="$program" FIND_WINDOW="$find_window" SERVER_ANSWERS="$server_answers"
# The program starts once the server answers. Without -noreset the server starts afresh each
# time its last client leaves, and a program connecting just then found no display (on a busy
# machine, now and then).
xvfb-run -a -s -noreset sh -c '
  for attempt in $(seq 1 100); do
    eval "$SERVER_ANSWERS" >/dev/null 2>&1 && break
    sleep 0.1
  done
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
