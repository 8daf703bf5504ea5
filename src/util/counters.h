// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
#include <cstdint>

namespace quorvex {

// Add or subtract one in place. Leaving the range of a signed 32-bit value throws
// std::overflow_error and leaves the counter unchanged: counters never wrap.
void Increment(std::int32_t& counter);
void Decrement(std::int32_t& counter);

}  // namespace quorvex
