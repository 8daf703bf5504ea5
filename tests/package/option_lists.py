#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""Checks that the texts naming quorvex-scan's options agree with the command's own --help.

  option_lists.py manual-page QUORVEX-SCAN PAGE
      the entries under OPTIONEN of the manual page name the same options as the entries under
      "Optionen:" of --help, each with the same short and long form
  option_lists.py completion SHELL QUORVEX-SCAN FOLDER [ZSH-HELPER]
      SHELL (bash, zsh or fish) with the completion from FOLDER offers exactly the options of
      --help after "-", file names where a path or a file is expected, nothing where a text, a
      number or, after "--", only a path may follow

Only the options' lists are compared, never a fixed set of options, so that a new option only
needs to be described in each text.
"""
import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"--?[A-Za-z0-9][A-Za-z0-9-]*")


def entry_names(text):
    """The names an option entry begins with: "-o, --output DATEI  ..." gives ("-o", "--output")."""
    names = []
    for part in text.split(", "):
        match = OPTION.match(part)
        if not match:
            break
        names.append(match.group())
        if match.end() != len(part):
            break  # a value or the description follows the last name
    return tuple(names)


def help_entries(scan):
    """The entries of the "Optionen:" block of --help: its lines that begin, slightly indented,
    with "-"; the lines that carry a description on are indented much further."""
    result = subprocess.run([scan, "--help"], capture_output=True, text=True, check=True)
    lines = result.stdout.splitlines()
    if "Optionen:" not in lines:
        sys.exit(f"--help hat keinen Block \"Optionen:\":\n{result.stdout}")
    entries = []
    for line in lines[lines.index("Optionen:") + 1:]:
        if not line.strip():
            break
        if re.match(r" {1,8}-", line):
            entries.append(entry_names(line.strip()))
    return entries


def unroff(line):
    """The text of one line of a manual page's source, without font changes, quotes or a leading
    macro such as .B or .BR."""
    line = re.sub(r"^\.(?:B|BR|BI|I|IR|IB|RB|RI)\s+", "", line)
    line = re.sub(r"\\f(?:[BIRP]|\(..|\[[^]]*\])", "", line)
    return line.replace("\\-", "-").replace("\\e", "\\").replace('"', "")


def manual_page_entries(page):
    """The first line of every .TP entry in the section OPTIONEN."""
    with open(page, encoding="utf-8") as source:
        lines = source.read().splitlines()
    try:
        start = lines.index(".SH OPTIONEN")
    except ValueError:
        sys.exit(f"{page} hat keinen Abschnitt OPTIONEN")
    entries = []
    for index in range(start + 1, len(lines) - 1):
        if lines[index].startswith(".SH"):
            break
        if lines[index].strip() == ".TP":
            entries.append(entry_names(unroff(lines[index + 1]).strip()))
    return entries


def expect_sane(entries, where):
    """An empty or broken list would make every comparison pass."""
    problems = []
    if ("-h", "--help") not in entries:
        problems.append(f"{where}: der Eintrag -h, --help fehlt; gelesen: {entries}")
    if () in entries:
        problems.append(f"{where}: ein Eintrag ohne Optionsnamen")
    names = [name for entry in entries for name in entry]
    doubles = sorted({name for name in names if names.count(name) > 1})
    if doubles:
        problems.append(f"{where}: mehrfach genannt: {' '.join(doubles)}")
    return problems


def compare(expected, actual, expected_name, actual_name):
    problems = []
    missing = sorted(set(expected) - set(actual), key=str)
    extra = sorted(set(actual) - set(expected), key=str)
    if missing:
        problems.append(f"{actual_name} fehlt, was {expected_name} nennt: {missing}")
    if extra:
        problems.append(f"{actual_name} nennt, was {expected_name} nicht kennt: {extra}")
    return problems


def check_manual_page(scan, page):
    from_help = help_entries(scan)
    from_page = manual_page_entries(page)
    return (expect_sane(from_help, "--help") + expect_sane(from_page, "die Handbuchseite") +
            compare(from_help, from_page, "--help", "die Handbuchseite"))


def run_shell(command):
    """The output of a shell run; a message on its error output (a completion file that does not
    load, say) fails the check, since the shell would then complete file names by itself."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{command[0]} endete mit {result.returncode}:\n{result.stderr}")
    return result.stdout


# Offering candidates for a command line typed up to its end, as each shell does on TAB.
def offered_by_bash(folder, line):
    # bash calls the function named by "complete -F" with the command, the current and the
    # previous word, after filling COMP_WORDS and COMP_CWORD.
    script = r'''
source "$1/quorvex-scan.bash"
shift
registered=$(complete -p quorvex-scan) || exit 3
function=${registered##*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''
    words = line.split(" ")
    result = run_shell(["bash", "--norc", "--noprofile", "-c", script, "bash", folder] + words)
    return {word for word in result.split("\n") if word}


def offered_by_fish(folder, line):
    result = run_shell(["fish", "--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                        os.path.join(folder, "quorvex-scan.fish"), line])
    return {entry.split("\t")[0] for entry in result.split("\n") if entry}


def offered_by_zsh(folder, line, helper):
    # Some callers hand compadd display strings that hold several matches.
    return set(run_shell(["zsh", helper, folder, line]).split())


def check_completion(shell, scan, folder, helper):
    names = {name for entry in help_entries(scan) for name in entry}
    problems = expect_sane(help_entries(scan), "--help")
    if shell == "bash":
        def offered(line):
            return offered_by_bash(folder, line)
    elif shell == "fish":
        def offered(line):
            return offered_by_fish(folder, line)
    elif shell == "zsh":
        def offered(line):
            return offered_by_zsh(folder, line, helper)
    else:
        sys.exit(f"unbekannte Shell {shell}")

    offered_options = {word for word in offered("quorvex-scan -") if word.startswith("-")}
    problems += compare(names, offered_options, "--help", f"{shell} nach \"-\"")

    # Where only a value may follow, no option is offered: a text may well begin with "-".
    # fish takes every word that begins with "-" for an option wherever it stands, so it is
    # only asked about "--".
    lines_without_options = ["quorvex-scan -- -"]
    if shell != "fish":
        lines_without_options += [f"quorvex-scan {entry[-1]} -" for entry in help_entries(scan)
                                  if entry[-1] in ("--contains", "--exclude", "--jobs")]
    for line in lines_without_options:
        wrongly = {word for word in offered(line) if word in names}
        if wrongly:
            problems.append(f"{shell} bietet für \"{line}\" Optionen an: {sorted(wrongly)}")

    # After --rules the two rule sets, and nothing else.
    rule_sets = {word for word in offered("quorvex-scan --rules ") if not word.startswith("-")}
    if rule_sets != {"heute", "klassisch"}:
        problems.append(f"{shell} bietet nach \"--rules\" {sorted(rule_sets)} an statt heute und klassisch")

    # bash leaves file names to readline's own completion (complete -o default), which a
    # function call cannot show; zsh and fish offer them themselves.
    if shell != "bash":
        with tempfile.TemporaryDirectory() as work:
            open(os.path.join(work, "liste.txt"), "w").close()
            os.mkdir(os.path.join(work, "lieferanten"))
            previous = os.getcwd()
            os.chdir(work)
            try:
                for line in ["quorvex-scan li", "quorvex-scan --sort li", "quorvex-scan --output li",
                             "quorvex-scan -o li", "quorvex-scan --files-from li"]:
                    if not offered(line) & {"liste.txt"}:
                        problems.append(f"{shell} bietet für \"{line}\" die Datei liste.txt nicht an")
                for line in ["quorvex-scan --contains li", "quorvex-scan --exclude li",
                             "quorvex-scan --jobs li"]:
                    if offered(line) & {"liste.txt", "lieferanten", "lieferanten/"}:
                        problems.append(f"{shell} bietet für \"{line}\" Dateinamen an")
            finally:
                os.chdir(previous)
    return problems


def main(argv):
    # The completion checks change into a scratch folder, so every path is made absolute.
    if len(argv) == 4 and argv[1] == "manual-page":
        problems = check_manual_page(os.path.abspath(argv[2]), argv[3])
    elif len(argv) in (5, 6) and argv[1] == "completion":
        scan, folder = os.path.abspath(argv[3]), os.path.abspath(argv[4])
        helper = os.path.abspath(argv[5]) if len(argv) == 6 else None
        if argv[2] == "zsh" and not helper:
            sys.exit("für zsh fehlt der Pfad von zsh_complete.zsh")
        problems = check_completion(argv[2], scan, folder, helper)
    else:
        sys.exit(__doc__)
    for problem in problems:
        print(f"FEHLER: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
