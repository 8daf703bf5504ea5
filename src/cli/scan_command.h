// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// One run of the command: the paths taken in like one drop, then the list written out.
#include "cli/command_line.h"

namespace quorvex::cli {

enum ExitStatus : int {
  kFound = 0,         // at least one address
  kNothingFound = 1,
  kTrouble = 2,       // a wrong call, or something could not be read or written
};

ExitStatus RunScan(const ScanOptions& options);

}  // namespace quorvex::cli
