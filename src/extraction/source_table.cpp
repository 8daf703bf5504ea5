// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/source_table.h"

#include <limits>
#include <stdexcept>

namespace quorvex {

std::uint32_t SourceTable::Intern(std::deque<std::string>& texts, Numbers& numbers, std::string_view text) {
  if (const auto found = numbers.find(text); found != numbers.end()) return found->second;
  if (texts.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("SourceTable: more than 4294967295 sources");
  }
  const auto number = static_cast<std::uint32_t>(texts.size());
  texts.emplace_back(text);
  try {
    numbers.emplace(texts.back(), number);
  } catch (...) {
    texts.pop_back();
    throw;
  }
  return number;
}

void SourceTable::Renumber() {
  for (std::uint32_t i = 1; i < paths_.size(); ++i) pathNumbers_.emplace(paths_[i], i);
  for (std::uint32_t i = 1; i < members_.size(); ++i) memberNumbers_.emplace(members_[i], i);
}

}  // namespace quorvex
