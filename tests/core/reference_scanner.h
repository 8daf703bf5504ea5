// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A deliberately plain scanner written straight from the address rules, for comparison with
// the fast one: it lower-cases a copy, walks runs character by character and applies every
// rule literally. Slow on purpose; used by differential tests and fuzzers.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/filter_settings.h"

namespace quorvex::testing {

struct ReferenceScanResult {
  std::vector<std::string> addresses;  // in the order found, lower-case
  std::size_t atSigns = 0;             // "@" examined
};

ReferenceScanResult ReferenceScan(std::string_view fileText, const FilterSettings& filters);

// Printable form of arbitrary bytes for failure messages: "\x00", "\r", "\\" and so on.
std::string EscapeBytes(std::string_view bytes);

}  // namespace quorvex::testing
