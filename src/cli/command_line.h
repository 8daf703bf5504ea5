// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command's options, read from its arguments.
#include <optional>
#include <string>
#include <vector>

namespace quorvex::cli {

struct ScanOptions {
  std::vector<std::string> paths;            // in the order given
  std::optional<std::string> filesFrom;      // "-" is standard input
  std::optional<std::string> mustContain;    // given = the window's check box ticked
  std::optional<std::string> mustNotContain;
  std::optional<std::string> outputFile;
  bool sort = false;
  bool csv = false;
  unsigned jobs = 0;                         // 0: one per processor
  std::optional<bool> progress;              // not given: shown when standard error is a terminal
  bool deep = false;                         // deep search
  unsigned deepTimeout = 0;                  // seconds per file for its decoder; 0: the default
  // What each output line holds besides the address: nothing, where it was found as tab-separated
  // fields, or all of it as one JSON object.
  enum class Lines { Addresses, WithSource, Json };
  Lines lines = Lines::Addresses;
};

struct CommandLine {
  enum class Action { Scan, ShowHelp, ShowVersion, UsageError };
  Action action = Action::Scan;
  ScanOptions options;
  std::string error;  // German, for UsageError
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace quorvex::cli
