// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Hands over to the event loop on every (limit + 1)-th call only, so long loops stay cheap.
#include <cstdint>
#include <functional>

namespace quorvex {

class ThrottledYield {
 public:
  explicit ThrottledYield(std::function<void()> letEventsRun);

  // A limit of 0 or below means 100. Counts the call; when the count is then greater than
  // the limit it is reset to 0 and the events are let run once. With limit 100 that is on
  // call 101, 202, ...
  void operator()(std::int32_t limit = 0);

  std::int32_t Counter() const noexcept { return counter_; }

 private:
  std::function<void()> letEventsRun_;
  std::int32_t counter_ = 0;
};

}  // namespace quorvex
