// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// How far an intake has come: files and bytes handed on, of those known so far.
#include <cstdint>

namespace quorvex {

struct ScanProgress {
  std::uint64_t filesDone = 0;
  std::uint64_t filesFound = 0;  // grows while folders are walked
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesFound = 0;  // a file's size is known once it has been opened
  bool operator==(const ScanProgress&) const = default;
};

}  // namespace quorvex
