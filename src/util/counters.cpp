// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/counters.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "util/messages.h"

namespace quorvex {

void Increment(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::max()) {
    throw std::overflow_error(std::string(text::kCounterMaximum));
  }
  ++counter;
}

void Decrement(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::min()) {
    throw std::overflow_error(std::string(text::kCounterMinimum));
  }
  --counter;
}

}  // namespace quorvex
