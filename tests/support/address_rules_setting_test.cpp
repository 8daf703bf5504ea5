// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/address_rules_setting.h"

#include <gtest/gtest.h>

#include "support_fakes.h"

namespace quorvex {
namespace {

// Only the word the program writes for today's rules chooses them; anything else keeps the
// classic default.
TEST(FetchTodayRules, OnlyAStoredHeuteChoosesTodaysRules) {
  const struct {
    const char* stored;  // null: no key at all
    bool today;
  } cases[] = {{nullptr, false}, {"heute", true},    {"klassisch", false}, {"", false},
               {"Heute", false}, {" heute", false}, {"1", false},         {"today", false}};
  for (const auto& c : cases) {
    testing::MemorySettingsStore store;
    if (c.stored != nullptr) store.values.insert(QStringLiteral("Adressregeln"), QString::fromUtf8(c.stored));
    EXPECT_EQ(FetchTodayRules(store), c.today) << (c.stored != nullptr ? c.stored : "(kein Schlüssel)");
  }
}

TEST(StoreTodayRules, WritesTheWordBesideTheOtherSettings) {
  testing::MemorySettingsStore store;
  store.values.insert(QStringLiteral("Tiefensuche"), QStringLiteral("1"));
  StoreTodayRules(store, true);
  EXPECT_EQ(store.values.value(QStringLiteral("Adressregeln")), QStringLiteral("heute"));
  EXPECT_TRUE(FetchTodayRules(store));
  StoreTodayRules(store, false);
  EXPECT_EQ(store.values.value(QStringLiteral("Adressregeln")), QStringLiteral("klassisch"));
  EXPECT_FALSE(FetchTodayRules(store));
  EXPECT_EQ(store.values.value(QStringLiteral("Tiefensuche")), QStringLiteral("1"));

  // A store that refuses writing is passed over: switching must not fail or throw.
  store.refuseWrites = true;
  StoreTodayRules(store, true);
  EXPECT_FALSE(FetchTodayRules(store));
}

}  // namespace
}  // namespace quorvex
