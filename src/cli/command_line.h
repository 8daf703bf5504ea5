// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command's options, read from its arguments.
#include <optional>
#include <string>
#include <vector>

#include "extraction/address_rules.h"
#include "extraction/list_writer.h"

namespace quorvex::cli {

struct ScanOptions {
  std::vector<std::string> paths;            // in the order given
  std::vector<std::string> filesFrom;        // the lists, in order; "-" is standard input
  // Given at all = the window's check box ticked; an address passes with any of the texts it
  // must contain and none of those it must not.
  std::vector<std::string> mustContain;
  std::vector<std::string> mustNotContain;
  std::vector<std::string> blockLists;       // --block-list, in order
  std::optional<std::string> outputFile;     // never empty
  bool sort = false;
  unsigned jobs = 0;                         // 0: one per processor
  std::optional<bool> progress;              // not given: shown when standard error is a terminal
  bool deep = false;                         // deep search
  AddressRules rules = AddressRules::Classic;  // --rules klassisch|heute
  bool hidden = false;                       // folder walks take names beginning with "." too
  bool quiet = false;                        // no message about single paths and files
  bool stats = false;                        // a summary on standard error at the end
  bool lineBuffered = false;                 // each line written at once, whatever the output is
  unsigned deepTimeout = 0;                  // seconds per file for its decoder; 0: the default
  // How the list is written (--format, or the older --csv, --with-source and --json).
  ListFormat format = ListFormat::Text;
};

struct CommandLine {
  enum class Action { Scan, ShowHelp, ShowVersion, UsageError };
  Action action = Action::Scan;
  ScanOptions options;
  std::string error;  // German, for UsageError
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace quorvex::cli
