// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

std::vector<std::string> TextsOf(const AddressBatch& batch) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < batch.Size(); ++i) texts.emplace_back(batch.At(i));
  return texts;
}

TEST(AddressBatch, KeepsOrderAndTheMemberOfEachAddress) {
  AddressBatch batch;
  batch.Append("aa@x.de");
  const AddressBatch::Member brief = batch.AddMember("paket.zip › brief.docx");
  batch.Append("", brief);  // no address is empty, but the batch must not trip over one
  batch.Append("a-much-longer-address-than-fits-inline@example.com", brief);
  EXPECT_EQ(TextsOf(batch), (std::vector<std::string>{"aa@x.de", "", "a-much-longer-address-than-fits-inline@example.com"}));
  EXPECT_EQ(batch.MemberOf(0), AddressBatch::kFileItself);
  EXPECT_EQ(batch.MemberName(batch.MemberOf(2)), "paket.zip › brief.docx");
  EXPECT_EQ(batch.MemberName(AddressBatch::kFileItself), "");
}

// The filters keep some addresses of a batch in place: the kept ones stay whole, in order,
// each with its own member.
TEST(AddressBatch, KeepIfKeepsTheRestInOrder) {
  AddressBatch batch;
  const AddressBatch::Member part = batch.AddMember("teil");
  const std::vector<std::string> all{"eins@a.de", "zwei@b.com", "drei@a.de", "vier@c.org", "fuenf@a.de"};
  for (std::size_t i = 0; i < all.size(); ++i) batch.Append(all[i], i % 2 == 0 ? part : AddressBatch::kFileItself);
  batch.KeepIf([](std::string_view address) { return address.ends_with(".de"); });
  EXPECT_EQ(TextsOf(batch), (std::vector<std::string>{"eins@a.de", "drei@a.de", "fuenf@a.de"}));
  for (std::size_t i = 0; i < batch.Size(); ++i) EXPECT_EQ(batch.MemberOf(i), part);

  batch.KeepIf([](std::string_view) { return false; });
  EXPECT_TRUE(batch.Empty());
  batch.Append("neu@x.de");  // cleared by the filter, the batch goes on as new
  EXPECT_EQ(TextsOf(batch), (std::vector<std::string>{"neu@x.de"}));
}

TEST(AddressBatch, ClearingKeepsTheRoom) {
  AddressBatch batch;
  for (int i = 0; i < 1000; ++i) batch.Append("kunde" + std::to_string(i) + "@firma.de");
  const std::size_t held = batch.HeldBytes();
  batch.Clear();
  EXPECT_TRUE(batch.Empty());
  EXPECT_EQ(batch.HeldBytes(), held);
}

// Names travel with their addresses through filtering: a dropped address takes its name
// along, a kept one keeps its own at its new place.
TEST(AddressBatch, NamesStayWithTheirAddressesThroughKeepIf) {
  AddressBatch batch;
  batch.Append("a@x.de", AddressBatch::kFileItself, "Anna");
  batch.Append("b@x.de", AddressBatch::kFileItself, "");
  batch.Append("c@x.de", AddressBatch::kFileItself, "Carla");
  batch.Append("d@x.de", AddressBatch::kFileItself, "Dora");
  batch.Append("e@x.de");
  EXPECT_TRUE(batch.HasNames());
  batch.KeepIf([](std::string_view address) { return address != "a@x.de" && address != "c@x.de"; });
  ASSERT_EQ(batch.Size(), 3U);
  EXPECT_EQ(batch.At(1), "d@x.de");
  EXPECT_EQ(batch.NameOf(0), "");
  EXPECT_EQ(batch.NameOf(1), "Dora");
  EXPECT_EQ(batch.NameOf(2), "");
  std::vector<std::string> named;
  batch.ForEachName([&](std::string_view address, std::string_view name) {
    named.push_back(std::string(address) + "=" + std::string(name));
  });
  EXPECT_EQ(named, std::vector<std::string>{"d@x.de=Dora"});
  batch.Clear();
  batch.Append("a@x.de");
  EXPECT_FALSE(batch.HasNames());
  EXPECT_EQ(batch.NameOf(0), "");
}

}  // namespace
}  // namespace quorvex
