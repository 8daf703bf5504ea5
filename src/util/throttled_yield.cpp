// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/throttled_yield.h"

#include <utility>

#include "util/counters.h"

namespace quorvex {

namespace {
constexpr std::int32_t kDefaultLimit = 100;
}

ThrottledYield::ThrottledYield(std::function<void()> letEventsRun)
    : letEventsRun_(std::move(letEventsRun)) {}

void ThrottledYield::operator()(std::int32_t limit) {
  if (limit <= 0) limit = kDefaultLimit;
  Increment(counter_);
  if (counter_ <= limit) return;
  // Reset before handing over: the events may call back into the same loop.
  counter_ = 0;
  if (letEventsRun_) letEventsRun_();
}

}  // namespace quorvex
