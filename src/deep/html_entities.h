// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The named character references of HTML5 ("&amp;", "&commat;", "&uuml;", ...) and the UTF-8
// of a code point.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::deep {

struct EntityEntry {
  std::uint16_t nameOffset;
  std::uint8_t nameLength;
  std::uint8_t legacy;  // may stand without ";" ("&amp", "&uuml")
  std::uint32_t first;
  std::uint32_t second;  // 0 when the reference stands for one character
};

// The longest name: "CounterClockwiseContourIntegral".
inline constexpr std::size_t kMaxEntityNameBytes = 31;

// The entry of name (without "&" and ";"); terminated: the ";" followed, else only the names
// HTML lets stand without it count.
std::optional<EntityEntry> LookUpEntity(std::string_view name, bool terminated);

void AppendUtf8(std::string& out, std::uint32_t code);

}  // namespace quorvex::deep
