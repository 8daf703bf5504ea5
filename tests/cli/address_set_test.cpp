// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/address_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvex::cli {
namespace {

TEST(AddressSet, KeepsEachAddressOnceInOrderOfDiscovery) {
  AddressSet set;
  EXPECT_TRUE(set.Insert("zora@beispiel.de"));
  EXPECT_TRUE(set.Insert("anna@firma.com"));
  EXPECT_FALSE(set.Insert("zora@beispiel.de"));
  EXPECT_TRUE(set.Insert("zora@beispiel.d"));  // a prefix is another address
  EXPECT_EQ(set.InOrderOfDiscovery(),
            (std::vector<std::string_view>{"zora@beispiel.de", "anna@firma.com", "zora@beispiel.d"}));
}

// Many addresses make the table grow many times and the texts fill many blocks; every one
// must still be found, and the texts handed out earlier must stay intact.
TEST(AddressSet, GrowingKeepsEveryAddressFindable) {
  AddressSet set;
  std::vector<std::string> addresses;
  for (int i = 0; i < 200000; ++i) addresses.push_back("nutzer" + std::to_string(i) + "@beispiel.de");
  const std::string huge = std::string(3 << 20, 'a') + "@beispiel.de";  // longer than a block
  for (const std::string& address : addresses) ASSERT_TRUE(set.Insert(address));
  ASSERT_TRUE(set.Insert(huge));
  for (const std::string& address : addresses) ASSERT_FALSE(set.Insert(address)) << address;
  EXPECT_FALSE(set.Insert(huge));
  ASSERT_EQ(set.Size(), addresses.size() + 1);
  for (std::size_t i = 0; i < addresses.size(); ++i) ASSERT_EQ(set.InOrderOfDiscovery()[i], addresses[i]);
  EXPECT_EQ(set.InOrderOfDiscovery().back(), huge);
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
  for (std::size_t begin = 0; begin < texts.size(); begin += AddressSet::kMostInBatch) {
    const std::size_t end = std::min(texts.size(), begin + AddressSet::kMostInBatch);
    const std::vector<std::string_view> batch(texts.begin() + static_cast<std::ptrdiff_t>(begin),
                                              texts.begin() + static_cast<std::ptrdiff_t>(end));
    const std::uint64_t isNew = batched.InsertBatch(batch);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      ASSERT_EQ(((isNew >> i) & 1u) != 0, single.Insert(batch[i])) << batch[i];
    }
  }
  EXPECT_EQ(batched.InOrderOfDiscovery(), single.InOrderOfDiscovery());
  EXPECT_EQ(batched.Size(), 1501u);
}

}  // namespace
}  // namespace quorvex::cli
