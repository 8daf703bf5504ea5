// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/amount_text.h"

#include <array>
#include <string_view>

namespace quorvex {

std::string GroupedNumber(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back('.');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string AmountText(std::uint64_t bytes) {
  static constexpr std::array<std::string_view, 5> kUnits{"kB", "MB", "GB", "TB", "PB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  // Tenths of the unit, rounded, computed in integers so that no locale can change the comma.
  std::uint64_t scale = 1000;
  std::size_t unit = 0;
  while (unit + 1 < kUnits.size() && bytes >= scale * 1000 - scale / 20) {
    scale *= 1000;
    ++unit;
  }
  // Rounded without adding first, which could overflow near the top of the range.
  const std::uint64_t tenth = scale / 10;
  const std::uint64_t tenths = bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
  return GroupedNumber(tenths / 10) + "," + std::to_string(tenths % 10) + " " + std::string(kUnits[unit]);
}

}  // namespace quorvex
