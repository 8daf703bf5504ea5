#!/usr/bin/env zsh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Prints every match zsh's completion offers for a command line, one per line. An interactive
# zsh on a pseudo-terminal loads the completion functions from FOLDER, the line is typed and
# TAB pressed; compadd is wrapped so that it also writes down what it is given. Runs in the
# current folder, so file names there are offered where files are expected.
#   zsh_complete.zsh FOLDER LINE
zmodload zsh/zpty || { print -u2 "zsh_complete: das Modul zsh/zpty fehlt"; exit 2 }
(( $# == 2 )) || { print -u2 "Aufruf: zsh_complete.zsh ORDNER ZEILE"; exit 2 }
folder=$1
line=$2
# No EXIT trap removes this file: the shell on the pseudo-terminal is forked from this one and
# would run it too when it ends.
matches=$(mktemp "${TMPDIR:-/tmp}/zsh-complete-XXXXXX")

zpty shell zsh -f -i
# zsh asks "do you wish to see all N possibilities?" before a listing longer than the screen, and
# that question would take the keys typed next; LISTMAX lets it list without asking.
zpty -w shell "PROMPT=''; LISTMAX=100000; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd () { local -a __hits; builtin compadd -O __hits \"\$@\";" \
              "print -rl -- \$__hits >> ${(q)matches}; builtin compadd \"\$@\" }"
zpty -w shell "bindkey '^I' complete-word"
# Keys typed while a completion runs cut it short, so the line is emptied only once the
# completion has said it is done; the marker's output differs from its echo.
zpty -w shell "comppostfuncs=(quorvex_completed); quorvex_completed () { print -r -- completed-\$((40 + 2)) }"
zpty -w -n shell "$line"$'\t'
zpty -r -m shell ignored '*completed-42*'
zpty -w shell $'\C-u''print ready-$((40 + 2))'
zpty -r -m shell ignored '*ready-42*'
zpty -d shell
cat -- $matches
rm -f -- $matches
