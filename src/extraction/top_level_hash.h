// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The hash of a top-level label, shared by the program that builds the table of today's labels
// and the lookup in it, so that the two can never place a label differently.
#include <cstdint>
#include <string_view>

namespace quorvex {

// FNV-1a over the label's bytes: short labels, a handful of multiplications.
constexpr std::uint32_t TopLevelHash(std::string_view label) noexcept {
  std::uint32_t hash = 2166136261u;
  for (const char c : label) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace quorvex
