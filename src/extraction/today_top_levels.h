// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The top-level labels of today's root zone, as the public suffix list names them at build
// time (its ICANN section), each internationalised one as UTF-8 and in its "xn--" form.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvex {

// Exact match of a label folded to small letters (FoldAddressText), e.g. "eu", "berlin",
// "рф", "xn--p1ai".
bool IsTodayTopLevel(std::string_view label) noexcept;

// The generated table: the labels, and the slots of an open-addressing hash table over them
// (0: empty, otherwise a label's index plus one), found at TopLevelHash(label) & kSlotMask or
// in the slots after it.
namespace today_table {
extern const std::size_t kLabelCount;
extern const std::string_view kLabels[];
extern const std::size_t kSlotMask;
extern const std::uint16_t kSlots[];
}  // namespace today_table

}  // namespace quorvex
