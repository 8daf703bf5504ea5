// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/html_entities.h"

#include <algorithm>
#include <iterator>

namespace quorvex::deep {

namespace {

#include "deep/html_entities.inc"

std::string_view NameOf(const EntityEntry& entry) { return {kEntityNames + entry.nameOffset, entry.nameLength}; }

}  // namespace

std::optional<EntityEntry> LookUpEntity(std::string_view name, bool terminated) {
  const auto* found = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                                       [](const EntityEntry& entry, std::string_view key) { return NameOf(entry) < key; });
  if (found == std::end(kEntities) || NameOf(*found) != name) return std::nullopt;
  if (!terminated && found->legacy == 0) return std::nullopt;
  return *found;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

}  // namespace quorvex::deep
