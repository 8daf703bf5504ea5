// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/counters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "util/throttled_yield.h"

namespace quorvex {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(Counters, StepByOneUpToTheLimits) {
  std::int32_t counter = kMax - 1;
  Increment(counter);
  EXPECT_EQ(counter, kMax);
  counter = kMin + 1;
  Decrement(counter);
  EXPECT_EQ(counter, kMin);
  counter = -1;
  Increment(counter);
  EXPECT_EQ(counter, 0);
  Decrement(counter);
  EXPECT_EQ(counter, -1);
}

TEST(Counters, OverflowThrowsAndLeavesCounterUnchanged) {
  std::int32_t counter = kMax;
  EXPECT_THROW(Increment(counter), std::overflow_error);
  EXPECT_EQ(counter, kMax);
  counter = kMin;
  EXPECT_THROW(Decrement(counter), std::overflow_error);
  EXPECT_EQ(counter, kMin);
}

// Records on which calls (counted from 1) the events were let run.
struct YieldRecorder {
  std::vector<int> eventCalls;
  int calls = 0;
  ThrottledYield yield{[this] { eventCalls.push_back(calls); }};

  void Call(int times, std::int32_t limit) {
    for (int i = 0; i < times; ++i) {
      ++calls;
      yield(limit);
    }
  }
};

TEST(ThrottledYield, DefaultLimitRunsEventsOnEvery101stCall) {
  YieldRecorder recorder;
  recorder.Call(250, 0);
  EXPECT_EQ(recorder.eventCalls, (std::vector<int>{101, 202}));
  EXPECT_EQ(recorder.yield.Counter(), 48);
}

TEST(ThrottledYield, LimitsAtOrBelowZeroMeanHundred) {
  for (const std::int32_t limit : {0, -1, kMin}) {
    YieldRecorder recorder;
    recorder.Call(101, limit);
    EXPECT_EQ(recorder.eventCalls, (std::vector<int>{101})) << "limit " << limit;
  }
}

TEST(ThrottledYield, SmallLimits) {
  YieldRecorder one;
  one.Call(6, 1);
  EXPECT_EQ(one.eventCalls, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(one.yield.Counter(), 0);

  YieldRecorder three;
  three.Call(9, 3);
  EXPECT_EQ(three.eventCalls, (std::vector<int>{4, 8}));
  EXPECT_EQ(three.yield.Counter(), 1);
}

// Events run nested inside the caller's loop may start another loop that yields too; it must
// count from zero rather than see the counter still above the limit.
TEST(ThrottledYield, CounterIsResetBeforeEventsRun) {
  std::int32_t seenInsideEvents = -1;
  ThrottledYield* self = nullptr;
  ThrottledYield yield([&] { seenInsideEvents = self->Counter(); });
  self = &yield;
  for (int i = 0; i < 3; ++i) yield(2);
  EXPECT_EQ(seenInsideEvents, 0);
}

TEST(ThrottledYield, WithoutEventFunctionOnlyCounts) {
  ThrottledYield yield{{}};
  for (int i = 0; i < 105; ++i) yield(0);
  EXPECT_EQ(yield.Counter(), 4);
}

}  // namespace
}  // namespace quorvex
