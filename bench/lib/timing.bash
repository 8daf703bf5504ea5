# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# shellcheck shell=bash
# Shared by the bench/compare* scripts (sourced, not run): timing command lines in rounds,
# medians, ratios and verdicts, and the corpora they make when missing.
#
# A row of commands is timed round by round, each command once per round in the order they
# were added, so a change in the machine's load falls on every command alike. The page cache
# is either warmed once before the first round (bench_warm=1) or emptied before every single
# run (bench_before holds a command line run untimed before each one, e.g. vmtouch -e).

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench_work=/tmp/quorvex-bench

# Seconds a command line takes: wall-clock (nanosecond resolution) and processor time (user +
# system of all its processes). On a machine shared with other work the processor time is the
# steadier figure.
seconds() {
  local start end cpu
  cpu=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$cpu" bash -c "$1" || true
  end=$(date +%s%N)
  echo "$(echo "scale=4; ($end - $start) / 1000000000" | bc) $(awk '{ printf "%.2f", $1 + $2 }' "$cpu")"
  rm -f "$cpu"
}

median() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }

# ratio A B: A / B to three places.
ratio() { echo "scale=3; $1 / $2" | bc -l; }

# verdict EXPRESSION: "met" when bc finds it true.
verdict() { if (( $(echo "$1" | bc -l) )); then echo met; else echo missed; fi; }

# judge LABEL RATIO LIMIT: the line with a ratio, its target (at most LIMIT) and the verdict.
judge() { printf '%-40s %6.2f (target at most %.2f: %s)\n' "$1:" "$2" "$3" "$(verdict "$2 <= $3")"; }

# note LABEL VALUE [UNIT]: a figure without a target, aligned with judge's lines.
note() { printf '%-40s %6.2f%s\n' "$1:" "$2" "${3:+ $3}"; }

declare -a names=() commands=() medians=() cpuMedians=()
declare -A times=() cpus=()
bench_warm=1
bench_before=""

# add NAME COMMAND-LINE: a command of the next row (the line runs in bash -c; exported
# variables reach it).
add() { names+=("$1"); commands+=("$2"); }

# Forgets the commands and figures of the last row.
clear_row() { names=(); commands=(); medians=(); cpuMedians=(); times=(); cpus=(); }

# Times every added command $runs times (the caller sets runs), round by round; prints each round and then the
# medians. medians[i] and cpuMedians[i] hold the figures of the i-th command afterwards.
run_all() {
  if ((bench_warm)); then
    echo "Warming the page cache ..."
    for command in "${commands[@]}"; do bash -c "$command" || true; done
  fi
  for ((round = 1; round <= runs; round++)); do
    local line="  round $round:"
    for i in "${!names[@]}"; do
      local t c
      [[ -z "$bench_before" ]] || bash -c "$bench_before"
      read -r t c < <(seconds "${commands[$i]}")
      times[$i]+="$t "
      cpus[$i]+="$c "
      line+=" $(printf '%s %.2fs,' "${names[$i]}" "$t")"
    done
    echo "${line%,}"
  done
  echo
  printf '%-34s %9s %9s\n' "" "median" "cpu med."
  for i in "${!names[@]}"; do
    medians[$i]=$(echo "${times[$i]}" | tr ' ' '\n' | grep . | median)
    cpuMedians[$i]=$(echo "${cpus[$i]}" | tr ' ' '\n' | grep . | median)
    printf '%-34s %8.3fs %8.3fs\n' "${names[$i]}" "${medians[$i]}" "${cpuMedians[$i]}"
  done
}

# The tree of TREE's kind, made by bench/make-corpus if it is missing; MAKE-CORPUS-OPTIONS
# choose the shape (none: the mixed tree).
ensure_tree() {
  local tree=$1
  shift
  [[ -d "$tree" ]] && return
  echo "Making $tree (bench/make-corpus $*) ..."
  mkdir -p "$(dirname "$tree")"
  "$bench_root/bench/make-corpus" "$@" "$tree"
}

# ensure_mail_file FILE TREE: a file of 1 GB (decimal) made of TREE's mails (*.eml), one
# after the other, as in a mailbox; made only when FILE is missing.
ensure_mail_file() {
  local file=$1 tree=$2
  [[ -f "$file" ]] && return
  echo "Making $file from the mails of $tree ..."
  local part="$file.part"
  find "$tree" -type f -name '*.eml' -print0 | sort -z | xargs -0 cat > "$part.one"
  [[ -s "$part.one" ]] || { echo "no mails (*.eml) in $tree" >&2; exit 2; }
  : > "$part"
  while (( $(stat -c %s "$part") < 1000000000 )); do cat "$part.one" >> "$part"; done
  truncate -s 1000000000 "$part"
  rm -f "$part.one"
  mv "$part" "$file"
}

# need_scan PATH and need_tool NAME: stop with a hint when the scanner or a tool is missing.
need_scan() {
  [[ -x "$1" ]] || { echo "$(basename "$0"): $1 is not built (cmake --build build-scale --target quorvex-scan)" >&2; exit 2; }
}
need_tool() {
  command -v "$1" >/dev/null || { echo "$(basename "$0"): $1 is missing (scripts/ensure-packages tests)" >&2; exit 2; }
}

# One line each about the scanner, the machine and a tree or file, for the head of a report.
describe_scanner() {
  echo "Scanner:    $1 ($("$1" --version))"
  echo "Processors: $(nproc), rounds: $runs, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
describe_tree() { echo "Tree:       $1 ($(find "$1" -type f | wc -l) files, $(du -sb "$1" | cut -f1) bytes)"; }
