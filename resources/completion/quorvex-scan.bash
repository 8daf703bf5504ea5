# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# bash completion for quorvex-scan: its options after "-", file names where a path, the list
# file or the path list is expected, the two rule sets after --rules, nothing where a text or a
# number is expected.

_quorvex_scan() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options='-o --output --csv --sort -d --deep --deep-timeout --rules --with-source --json --contains --exclude
                 --files-from --hidden -j --jobs --line-buffered --progress --no-progress
                 -q --quiet --stats -h --help -V --version'

  # After "--" every word is a path, even one that begins with "-".
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      COMPREPLY=()
      return
    fi
  done

  case $previous in
    -o | --output | --files-from)
      COMPREPLY=()  # the shell's own file name completion, through -o default
      return
      ;;
    --rules)
      compopt +o default 2>/dev/null
      COMPREPLY=($(compgen -W 'heute klassisch' -- "$current"))
      return
      ;;
    --contains | --exclude | -j | --jobs | --deep-timeout)
      compopt +o default 2>/dev/null
      COMPREPLY=()
      return
      ;;
  esac

  if [[ $current == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$current"))
  else
    COMPREPLY=()
  fi
}

complete -o default -F _quorvex_scan quorvex-scan
