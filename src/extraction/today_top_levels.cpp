// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/today_top_levels.h"

#include "extraction/top_level_hash.h"

namespace quorvex {

bool IsTodayTopLevel(std::string_view label) noexcept {
  // The longest label of the list has fewer than 64 bytes in either form; a longer one is no
  // label of a domain at all.
  if (label.empty() || label.size() > 63) return false;
  for (std::size_t slot = TopLevelHash(label) & today_table::kSlotMask;; slot = (slot + 1) & today_table::kSlotMask) {
    const std::uint16_t entry = today_table::kSlots[slot];
    if (entry == 0) return false;
    if (today_table::kLabels[entry - 1] == label) return true;
  }
}

}  // namespace quorvex
