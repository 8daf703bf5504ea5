// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace quorvex {
namespace {

// Inserts the texts as one batch; the new ones, in order.
std::vector<std::string> InsertBatch(AddressSet& set, std::span<const std::string> texts) {
  std::vector<std::string> fresh;
  set.InsertEach(
      texts.size(), [texts](std::size_t i) { return std::string_view(texts[i]); },
      [&](std::size_t i, const AddressSet::Stored& stored) {
        EXPECT_EQ(stored.View(), texts[i]);
        fresh.emplace_back(stored.View());
      });
  return fresh;
}

TEST(AddressSet, KeepsEachAddressOnce) {
  AddressSet set;
  EXPECT_NE(set.Insert("zora@beispiel.de").text, nullptr);
  EXPECT_NE(set.Insert("anna@firma.com").text, nullptr);
  EXPECT_EQ(set.Insert("zora@beispiel.de").text, nullptr);
  EXPECT_NE(set.Insert("zora@beispiel.d").text, nullptr);  // a prefix is another address
  EXPECT_EQ(set.Size(), 3u);
  EXPECT_TRUE(set.Contains("anna@firma.com"));
  EXPECT_FALSE(set.Contains("anna@firma.co"));
}

// Many addresses make the table grow many times and the texts fill many blocks; every one
// must still be found, and the texts handed out earlier must stay intact.
TEST(AddressSet, GrowingKeepsEveryAddressFindable) {
  AddressSet set;
  std::vector<std::string> addresses;
  for (int i = 0; i < 200000; ++i) addresses.push_back("nutzer" + std::to_string(i) + "@beispiel.de");
  const std::string huge = std::string(3 << 20, 'a') + "@beispiel.de";  // longer than a block
  std::vector<AddressSet::Stored> stored;
  for (const std::string& address : addresses) {
    stored.push_back(set.Insert(address));
    ASSERT_NE(stored.back().text, nullptr);
  }
  ASSERT_NE(set.Insert(huge).text, nullptr);
  for (const std::string& address : addresses) ASSERT_EQ(set.Insert(address).text, nullptr) << address;
  EXPECT_EQ(set.Insert(huge).text, nullptr);
  ASSERT_EQ(set.Size(), addresses.size() + 1);
  for (std::size_t i = 0; i < addresses.size(); ++i) ASSERT_EQ(stored[i].View(), addresses[i]);
}

// A batch is looked up in stages; the result must be that of inserting one by one, also when
// the batch repeats itself, meets addresses of earlier batches and makes the table grow.
TEST(AddressSet, BatchesGiveWhatOneByOneGives) {
  AddressSet batched;
  AddressSet single;
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("k" + std::to_string((i * 7919) % 1500) + "@b.de");
  texts.push_back("");  // no address is empty, but the set must not mistake it for a free slot
  texts.push_back("");
  std::vector<std::string> batchedOrder;
  std::vector<std::string> singleOrder;
  for (std::size_t begin = 0; begin < texts.size(); begin += 37) {
    const std::size_t end = std::min(texts.size(), begin + 37);
    const std::span<const std::string> batch(texts.data() + begin, end - begin);
    for (std::string& fresh : InsertBatch(batched, batch)) batchedOrder.push_back(std::move(fresh));
    for (const std::string& text : batch) {
      if (single.Insert(text).text != nullptr) singleOrder.push_back(text);
    }
  }
  EXPECT_EQ(batchedOrder, singleOrder);
  EXPECT_EQ(batched.Size(), 1501u);
}

// After a deletion the list keeps some texts: those are found, the rest are not, and moving the
// kept texts to a fresh arena leaves them readable.
TEST(AddressSet, KeepOnlyForgetsTheRest) {
  struct Row {
    AddressSet::Stored text;
    int number = 0;
  };
  AddressSet set;
  std::vector<Row> kept;
  for (int i = 0; i < 50000; ++i) {
    const AddressSet::Stored stored = set.Insert("kunde.nummer" + std::to_string(i) + "@firma.de");
    if (i % 50 == 0) kept.push_back(Row{stored, i});
  }
  set.KeepOnly(kept, &Row::text);
  EXPECT_EQ(set.Size(), kept.size());
  for (int i = 0; i < 50000; ++i) {
    const std::string text = "kunde.nummer" + std::to_string(i) + "@firma.de";
    ASSERT_EQ(set.Contains(text), i % 50 == 0) << text;
  }
  for (const Row& row : kept) ASSERT_EQ(row.text.View(), "kunde.nummer" + std::to_string(row.number) + "@firma.de");
  EXPECT_NE(set.Insert("kunde.nummer1@firma.de").text, nullptr);  // forgotten, so new again
}

}  // namespace
}  // namespace quorvex
