// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Numbers and amounts of data as a German reader writes them, for progress texts.
#include <cstdint>
#include <string>

namespace quorvex {

// 1234567 gives "1.234.567".
std::string GroupedNumber(std::uint64_t value);
// Decimal units with one place after the comma: "999 B", "1,5 kB", "12,3 MB", "1,0 GB".
std::string AmountText(std::uint64_t bytes);

}  // namespace quorvex
