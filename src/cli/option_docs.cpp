// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/option_docs.h"

#include <vector>

#include "cli/cli_texts.h"
#include "cli/option_table.h"
#include "extraction/list_writer.h"

namespace quorvex::cli {
namespace {

// The help's description column; a name wider than this stands on a line of its own.
constexpr std::size_t kDescriptionColumn = 25;
constexpr std::size_t kFormatNameWidth = 13;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The words a value may be: the rule sets, the list formats.
std::vector<std::string_view> ChoicesOf(const OptionSpec& option) {
  std::vector<std::string_view> choices;
  if (option.value == ValueKind::Format) {
    for (const FormatInfo& format : ListFormats()) {
      if (!format.commandName.empty()) choices.push_back(format.commandName);
    }
    return choices;
  }
  std::string_view words = option.words;
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    choices.push_back(words.substr(0, space));
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return choices;
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view between) {
  std::string joined;
  for (const std::string_view word : words) {
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

void AppendHelpEntry(std::string& out, const OptionSpec& option) {
  std::string names = option.shortName != '\0' ? std::string("  -") + option.shortName + ", " : "      ";
  names += "--";
  names += option.longName;
  if (!option.valueName.empty()) {
    names += ' ';
    names += option.valueName;
  }
  const std::vector<std::string_view> lines = Lines(option.help);
  const std::string indent(kDescriptionColumn, ' ');
  if (names.size() < kDescriptionColumn) {
    out += Padded(names, kDescriptionColumn);
  } else {
    out += names;
    out += '\n';
    out += indent;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += indent;
    out += lines[i];
    out += '\n';
  }
  if (option.value == ValueKind::Format) {
    for (const FormatInfo& format : ListFormats()) {
      if (format.commandName.empty()) continue;
      out += "        ";
      out += Padded(format.commandName, kFormatNameWidth);
      out += format.help;
      out += '\n';
    }
  }
}

// troff: a "-" in an option's name is a hyphen-minus, not a hyphen.
std::string Roff(std::string_view text) {
  std::string roff;
  for (const char c : text) {
    if (c == '-' || c == '\\') roff += '\\';
    roff += c == '\\' ? 'e' : c;
  }
  return roff;
}

void Replace(std::string& text, std::string_view placeholder, std::string_view by) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + by.size())) {
    text.replace(at, placeholder.size(), by);
  }
}

std::string ManualEntries() {
  std::string entries;
  for (const OptionSpec& option : Options()) {
    entries += ".TP\n";
    if (option.shortName != '\0') {
      entries += "\\fB\\-";
      entries += option.shortName;
      entries += "\\fR, ";
    }
    entries += "\\fB" + Roff(std::string("--").append(option.longName)) + "\\fR";
    if (!option.valueName.empty()) entries += " \\fI" + Roff(option.valueName) + "\\fR";
    entries += '\n';
    std::string body(option.manual);
    if (option.value == ValueKind::Format) {
      std::string list = ".RS\n";
      for (const FormatInfo& format : ListFormats()) {
        if (format.commandName.empty()) continue;
        list += ".IP \\fB" + Roff(format.commandName) + "\\fR " + std::to_string(kFormatNameWidth) + "\n";
        list += format.help;
        list += ".\n";
      }
      list += ".RE\n.IP\n";
      Replace(body, "@FORMATS@", list);
    }
    entries += body;
  }
  return entries;
}

std::string LongName(const OptionSpec& option) { return std::string("--").append(option.longName); }

// Both spellings, "-o --output", or the long one alone.
std::string NamesOf(const OptionSpec& option, std::string_view between) {
  std::string names;
  if (option.shortName != '\0') {
    names += '-';
    names += option.shortName;
    names += between;
  }
  return names + LongName(option);
}

// Inside a single-quoted shell word.
std::string SingleQuoted(std::string_view text, std::string_view quoteAs) {
  std::string quoted;
  for (const char c : text) {
    if (c == '\'') {
      quoted += quoteAs;
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string CapitalFirst(std::string_view text) {
  std::string capital(text);
  if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z') capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  return capital;
}

std::string CasePattern(const std::vector<const OptionSpec*>& options) {
  std::vector<std::string> names;
  for (const OptionSpec* option : options) {
    if (option->shortName != '\0') names.push_back(std::string("-") + option->shortName);
    names.push_back(LongName(*option));
  }
  std::string pattern;
  for (const std::string& name : names) {
    if (!pattern.empty()) pattern += " | ";
    pattern += name;
  }
  return pattern;
}

}  // namespace

std::string HelpText() {
  std::string help(cli_text::kHelpStart);
  help += "Optionen:\n";
  for (const OptionSpec& option : Options()) AppendHelpEntry(help, option);
  help += cli_text::kHelpEnd;
  return help;
}

std::string ManualPage(std::string_view pageTemplate, std::string_view version) {
  std::string page(pageTemplate);
  Replace(page, "@OPTIONS@\n", ManualEntries());
  Replace(page, "@PROJECT_VERSION@", version);
  return page;
}

std::string BashCompletion() {
  std::string names;
  std::vector<const OptionSpec*> files;
  std::vector<const OptionSpec*> free;
  for (const OptionSpec& option : Options()) {
    if (!names.empty()) names += ' ';
    names += NamesOf(option, " ");
    if (option.value == ValueKind::File) files.push_back(&option);
    if (option.value == ValueKind::Text || option.value == ValueKind::Number) free.push_back(&option);
  }
  std::string script =
      "# SPDX-License-Identifier: GPL-3.0-or-later\n"
      "# SPDX-FileCopyrightText: Korvanne Software\n"
      "# bash completion for quorvex-scan, made from its option table when it was built: its\n"
      "# options after \"-\", file names where a path or a file is expected, the choices where one\n"
      "# of a few words is, nothing where a text or a number is expected.\n"
      "\n"
      "_quorvex_scan() {\n"
      "  local current=${COMP_WORDS[COMP_CWORD]}\n"
      "  local previous=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  local options='" + names + "'\n"
      "\n"
      "  # After \"--\" every word is a path, even one that begins with \"-\".\n"
      "  local i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
      "      COMPREPLY=()\n"
      "      return\n"
      "    fi\n"
      "  done\n"
      "\n"
      "  case $previous in\n";
  if (!files.empty()) {
    script += "    " + CasePattern(files) + ")\n";
    script += "      COMPREPLY=()  # the shell's own file name completion, through -o default\n";
    script += "      return\n      ;;\n";
  }
  for (const OptionSpec& option : Options()) {
    if (option.value != ValueKind::Words && option.value != ValueKind::Format) continue;
    script += "    " + CasePattern({&option}) + ")\n";
    script += "      compopt +o default 2>/dev/null\n";
    script += "      COMPREPLY=($(compgen -W '" + Joined(ChoicesOf(option), " ") + "' -- \"$current\"))\n";
    script += "      return\n      ;;\n";
  }
  if (!free.empty()) {
    script += "    " + CasePattern(free) + ")\n";
    script += "      compopt +o default 2>/dev/null\n";
    script += "      COMPREPLY=()\n";
    script += "      return\n      ;;\n";
  }
  script +=
      "  esac\n"
      "\n"
      "  if [[ $current == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n"
      "  else\n"
      "    COMPREPLY=()\n"
      "  fi\n"
      "}\n"
      "\n"
      "complete -o default -F _quorvex_scan quorvex-scan\n";
  return script;
}

std::string ZshCompletion() {
  std::string script =
      "#compdef quorvex-scan\n"
      "# SPDX-License-Identifier: GPL-3.0-or-later\n"
      "# SPDX-FileCopyrightText: Korvanne Software\n"
      "# zsh completion for quorvex-scan, made from its option table when it was built. Each\n"
      "# option is one _arguments entry; a short and a long form that mean the same share one\n"
      "# entry in braces.\n"
      "\n"
      "_arguments -s -S \\\n";
  for (const OptionSpec& option : Options()) {
    // What may not stand beside it: "- *" for an option that ends the call, "*" for one that
    // may be given again, otherwise its own other spelling and the options it excludes.
    std::string excluded;
    const bool standalone = option.id == OptionId::Help || option.id == OptionId::Version;
    if (standalone) {
      excluded = "(- *)";
    } else if (option.takes != Takes::Once) {
      excluded = "*";
    } else {
      std::string names = option.shortName != '\0' ? NamesOf(option, " ") : "";
      std::string_view conflicts = option.conflicts;
      while (!conflicts.empty()) {
        const std::size_t space = conflicts.find(' ');
        if (!names.empty()) names += ' ';
        names += "--";
        names += conflicts.substr(0, space);
        if (space == std::string_view::npos) break;
        conflicts.remove_prefix(space + 1);
      }
      if (!names.empty()) excluded = "(" + names + ")";
    }
    const bool value = option.value != ValueKind::None;
    std::string entry = "  ";
    if (option.shortName != '\0') {
      // The braces stand outside the quotes, where zsh expands them into both spellings.
      if (!excluded.empty()) entry += "'" + excluded + "'";
      entry += std::string("{-") + option.shortName + (value ? "+" : "") + "," + LongName(option) + (value ? "=" : "") + "}'";
    } else {
      entry += "'" + excluded + LongName(option) + (value ? "=" : "");
    }
    entry += "[" + SingleQuoted(option.summary, "'\\''") + "]";
    if (value) {
      entry += ":" + std::string(option.valueName) + ":";
      switch (option.value) {
        case ValueKind::File: entry += "_files"; break;
        case ValueKind::Words:
        case ValueKind::Format: entry += "(" + Joined(ChoicesOf(option), " ") + ")"; break;
        default: entry += " "; break;
      }
    }
    entry += "' \\\n";
    script += entry;
  }
  script += "  '*:PFAD:_files'\n";
  return script;
}

std::string FishCompletion() {
  std::string script =
      "# SPDX-License-Identifier: GPL-3.0-or-later\n"
      "# SPDX-FileCopyrightText: Korvanne Software\n"
      "# fish completion for quorvex-scan, made from its option table when it was built: paths as\n"
      "# arguments, the options with their German help.\n"
      "\n";
  for (const OptionSpec& option : Options()) {
    script += "complete -c quorvex-scan";
    if (option.shortName != '\0') {
      script += " -s ";
      script += option.shortName;
    }
    script += " -l " + std::string(option.longName);
    switch (option.value) {
      case ValueKind::None: break;
      case ValueKind::File: script += " -r -F"; break;
      case ValueKind::Text:
      case ValueKind::Number: script += " -x"; break;
      case ValueKind::Words:
      case ValueKind::Format: script += " -x -a '" + Joined(ChoicesOf(option), " ") + "'"; break;
    }
    script += " -d '" + SingleQuoted(CapitalFirst(option.summary), "\\'") + "'\n";
  }
  return script;
}

}  // namespace quorvex::cli
