// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/source_table.h"

#include <limits>
#include <stdexcept>

namespace quorvex {

std::uint32_t SourceTable::Append(std::deque<std::string>& texts, std::string_view text) {
  if (texts.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("SourceTable: more than 4294967295 sources");
  }
  texts.emplace_back(text);
  return static_cast<std::uint32_t>(texts.size() - 1);
}

std::uint32_t SourceTable::Intern(std::deque<std::string>& texts, Numbers& numbers, std::string_view text) {
  if (const auto found = numbers.find(text); found != numbers.end()) return found->second;
  const std::uint32_t number = Append(texts, text);
  try {
    numbers.emplace(texts.back(), number);
  } catch (...) {
    texts.pop_back();
    throw;
  }
  return number;
}

void SourceTable::Renumber() {
  for (std::uint32_t i = 1; i < members_.size(); ++i) memberNumbers_.emplace(members_[i], i);
}

}  // namespace quorvex
