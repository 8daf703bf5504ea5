// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Every option of quorvex-scan, defined once. The parser registers them from this table, and
// the help text, the manual page's option list and the bash, zsh and fish completions are
// made from it when the program is built (option_docs.h), so none of them can leave an
// option out.
#include <span>
#include <string_view>

namespace quorvex::cli {

enum class OptionId {
  Output, Format, Csv, Sort, Deep, Rules, DeepTimeout, WithSource, Json, Contains, Exclude, BlockList, FilesFrom,
  Hidden, Jobs, LineBuffered, Progress, NoProgress, Quiet, Stats, Help, Version,
};

// What follows the option: nothing (a flag), a file name, any text, a number, one of a few
// words, or the name of a list format (ListFormats()).
enum class ValueKind { None, File, Text, Number, Words, Format };

// How often it may be given: once; each time adding a value; or again, the last one counting.
enum class Takes { Once, Each, Last };

struct OptionSpec {
  OptionId id;
  char shortName;               // '\0' for none
  std::string_view longName;    // without the leading "--"
  std::string_view valueName;   // "" for a flag
  ValueKind value;
  std::string_view words;       // ValueKind::Words: the words, separated by spaces
  Takes takes;
  std::string_view conflicts;   // long names it cannot be given with, separated by spaces
  std::string_view help;        // German; the lines beside the name in --help, '\n' between
  std::string_view summary;     // German; one short line for the completions
  std::string_view manual;      // the troff text of its entry in the manual page
};

std::span<const OptionSpec> Options() noexcept;
const OptionSpec& OptionOf(OptionId id) noexcept;

}  // namespace quorvex::cli
