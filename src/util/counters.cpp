// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/counters.h"

#include <limits>
#include <stdexcept>

namespace quorvex {

void Increment(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::max()) {
    throw std::overflow_error("Zählerüberlauf: der größte 32-Bit-Wert kann nicht erhöht werden.");
  }
  ++counter;
}

void Decrement(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::min()) {
    throw std::overflow_error(
        "Zählerüberlauf: der kleinste 32-Bit-Wert kann nicht verringert werden.");
  }
  --counter;
}

}  // namespace quorvex
