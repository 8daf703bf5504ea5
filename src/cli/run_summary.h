// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What --stats tells at the end of a run.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "extraction/scan_progress.h"

namespace quorvex::cli {

struct RunSummary {
  ScanProgress progress;            // files and bytes read
  std::uint64_t addresses = 0;      // passed the filters, repeats included
  std::uint64_t newAddresses = 0;   // rows of the list
  std::uint64_t skipped = 0;        // paths and files that could not be looked at or read
  std::chrono::steady_clock::duration elapsed{};
  std::optional<std::uint64_t> blocked;  // distinct addresses the block list kept out; none without one

  // One German line.
  std::string Text() const;
};

}  // namespace quorvex::cli
