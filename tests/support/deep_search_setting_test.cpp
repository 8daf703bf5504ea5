// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/deep_search_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <ostream>

#include "support_fakes.h"

namespace quorvex {
namespace {

struct StoredCase {
  std::optional<const char*> stored;  // nullopt: no key at all
  bool on;
  friend void PrintTo(const StoredCase& c, std::ostream* out) {
    if (c.stored) {
      *out << '"' << *c.stored << '"';
    } else {
      *out << "(kein Schlüssel)";
    }
  }
};

class FetchDeepSearchTest : public ::testing::TestWithParam<StoredCase> {};

// Only the value the program writes for "on" switches it on; deep search opens far more of
// what is dropped, so anything doubtful stays off.
TEST_P(FetchDeepSearchTest, OnlyAStoredOneIsOn) {
  testing::MemorySettingsStore store;
  if (GetParam().stored) store.values.insert(QStringLiteral("Tiefensuche"), QString::fromUtf8(*GetParam().stored));
  EXPECT_EQ(FetchDeepSearch(store), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FetchDeepSearchTest,
    ::testing::Values(StoredCase{std::nullopt, false}, StoredCase{"1", true}, StoredCase{"0", false},
                      StoredCase{"", false}, StoredCase{"ja", false}, StoredCase{"true", false},
                      StoredCase{" 1", false}, StoredCase{"1 ", false}, StoredCase{"01", false},
                      StoredCase{"2", false}, StoredCase{"-1", false}));

TEST(StoreDeepSearch, WritesOneOrZeroBesideThePlacement) {
  testing::MemorySettingsStore store;
  store.values.insert(QStringLiteral("_Top"), QStringLiteral("300"));
  StoreDeepSearch(store, true);
  EXPECT_EQ(store.values.value(QStringLiteral("Tiefensuche")), QStringLiteral("1"));
  EXPECT_TRUE(FetchDeepSearch(store));
  StoreDeepSearch(store, false);
  EXPECT_EQ(store.values.value(QStringLiteral("Tiefensuche")), QStringLiteral("0"));
  EXPECT_FALSE(FetchDeepSearch(store));
  EXPECT_EQ(store.values.value(QStringLiteral("_Top")), QStringLiteral("300"));
}

// A store that refuses writing is passed over: switching must not fail or throw.
TEST(StoreDeepSearch, RefusedWriteIsPassedOver) {
  testing::MemorySettingsStore store;
  store.refuseWrites = true;
  StoreDeepSearch(store, true);
  EXPECT_FALSE(FetchDeepSearch(store));
}

// The time limit is edited by hand only: whatever is not a sensible number of seconds gives the
// program's default (0) rather than no limit or a limit of nothing.
TEST(FetchDeepTimeout, AWholeNumberOfSecondsInRangeOrTheDefault) {
  const std::pair<std::optional<const char*>, unsigned> cases[] = {
      {std::nullopt, 0}, {"45", 45}, {" 12 ", 12}, {"1", 1}, {"86400", 86'400}, {"0", 0},
      {"86401", 0},      {"-3", 0},  {"abc", 0},   {"", 0},  {"2.5", 0},
  };
  for (const auto& [stored, seconds] : cases) {
    testing::MemorySettingsStore store;
    if (stored) store.values.insert(kDeepTimeoutKey, QString::fromUtf8(*stored));
    EXPECT_EQ(FetchDeepTimeout(store), seconds) << (stored ? *stored : "(kein Schlüssel)");
  }
}

}  // namespace
}  // namespace quorvex
