// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Runs the built quorvex-scan as a user would, and collects what it printed and returned.
#include <string>
#include <vector>

namespace quorvex::testing {

struct CommandRun {
  int exitCode = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

struct RunSettings {
  std::string input;           // given on standard input
  bool closedOutput = false;   // standard output is a pipe whose reader has already gone
  bool withoutRoot = false;    // run as user nobody, so permissions count
  std::string workingFolder;   // empty: the test's own
};

// arguments without the program name.
CommandRun RunQuorvexScan(const std::vector<std::string>& arguments, const RunSettings& settings = {});

}  // namespace quorvex::testing
