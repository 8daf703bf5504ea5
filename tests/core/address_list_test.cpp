// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using Rows = std::vector<std::string>;

Rows RowsOf(const AddressList& list) {
  Rows rows;
  for (std::size_t position = 0; position < list.RowCount(); ++position) rows.emplace_back(list.RowText(position));
  return rows;
}

// A list filled through AddAddress in the given order.
struct CountedList {
  explicit CountedList(const Rows& addresses = {}) {
    for (const std::string& address : addresses) list.AddAddress(address);
  }
  AddressList list;
};

TEST(AddressList, NewRowsGoToTheTopLowerCased) {
  CountedList counted({"eins@a.de", "Zwei@A.DE", "drei@a.de"});
  EXPECT_EQ(RowsOf(counted.list), (Rows{"drei@a.de", "zwei@a.de", "eins@a.de"}));
  EXPECT_EQ(counted.list.RowCount(), 3u);
  EXPECT_FALSE(counted.list.SortingOn());
}

TEST(AddressList, RepeatsInAnyCaseChangeNothing) {
  CountedList counted({"ab@cd.de"});
  for (const char* repeat : {"ab@cd.de", "AB@CD.DE", "Ab@cD.de"}) {
    EXPECT_FALSE(counted.list.AddAddress(repeat)) << repeat;
    EXPECT_TRUE(counted.list.Contains(repeat)) << repeat;
  }
  EXPECT_EQ(RowsOf(counted.list), (Rows{"ab@cd.de"}));
  EXPECT_FALSE(counted.list.Contains("ab@cd.d"));
}

TEST(AddressList, ClearingForgetsEveryRow) {
  CountedList counted;
  counted.list.AddAddress("ab@cd.de");
  counted.list.Clear();
  EXPECT_EQ(counted.list.RowCount(), 0u);
  EXPECT_FALSE(counted.list.Contains("ab@cd.de"));
  EXPECT_TRUE(counted.list.AddAddress("ab@cd.de"));  // cleared texts may come back
}

TEST(AddressList, DeleteMarkedEntries) {
  const Rows added = {"d@x.de", "b@x.de", "e@x.de", "a@x.de", "c@x.de"};  // shown: c a e b d
  struct Case {
    const char* what;
    std::set<std::size_t> marked;  // display positions before the deletion
    Rows after;
  };
  const Case cases[] = {
      {"none marked", {}, {"a@x.de", "b@x.de", "c@x.de", "d@x.de", "e@x.de"}},
      {"all marked", {0, 1, 2, 3, 4}, {}},
      {"top and bottom", {0, 4}, {"a@x.de", "b@x.de", "e@x.de"}},
      {"middle", {2}, {"a@x.de", "b@x.de", "c@x.de", "d@x.de"}},
  };
  for (const Case& c : cases) {
    CountedList counted(added);
    std::vector<std::size_t> asked;
    const std::size_t removed = counted.list.DeleteMarkedEntries([&](std::size_t position) {
      asked.push_back(position);
      return c.marked.count(position) > 0;
    });
    EXPECT_EQ(removed, c.marked.size()) << c.what;
    EXPECT_EQ(RowsOf(counted.list), c.after) << c.what;
    EXPECT_EQ(counted.list.RowCount(), c.after.size()) << c.what;
    EXPECT_EQ(std::set<std::size_t>(asked.begin(), asked.end()).size(), added.size()) << c.what;
    EXPECT_TRUE(counted.list.SortingOn()) << c.what;
    for (const std::string& address : added) {
      const bool kept = std::find(c.after.begin(), c.after.end(), address) != c.after.end();
      EXPECT_EQ(counted.list.Contains(address), kept) << c.what << ": " << address;
    }
  }
}

TEST(AddressList, DeletingInSortedModeUsesSortedPositions) {
  CountedList counted({"c@x.de", "a@x.de", "b@x.de"});
  counted.list.DeleteMarkedEntries([](std::size_t) { return false; });  // sorting now on
  counted.list.DeleteMarkedEntries([](std::size_t position) { return position == 0; });
  EXPECT_EQ(RowsOf(counted.list), (Rows{"b@x.de", "c@x.de"}));
}

TEST(AddressList, AfterADeletionNewRowsGoToTheirSortedPlace) {
  CountedList counted({"mm@x.de", "bb@x.de", "yy@x.de"});
  counted.list.DeleteMarkedEntries([](std::size_t position) { return position == 1; });  // bb
  for (const char* address : {"zz@x.de", "AA@x.de", "nn@x.de", "bb@x.de"}) counted.list.AddAddress(address);
  EXPECT_EQ(RowsOf(counted.list), (Rows{"aa@x.de", "bb@x.de", "mm@x.de", "nn@x.de", "yy@x.de", "zz@x.de"}));
}

TEST(AddressList, SortingIsByteOrderOfTheLowerCaseText) {
  CountedList counted({"b@x.de", "a-b@x.de", "a.b@x.de", "a_b@x.de", "a0@x.de", "A@x.de", "ab@x.de"});
  counted.list.SetSorting(true);
  // "-" 0x2d < "." 0x2e < "0" 0x30 < "@" 0x40 < "_" 0x5f < "b" 0x62
  EXPECT_EQ(RowsOf(counted.list),
            (Rows{"a-b@x.de", "a.b@x.de", "a0@x.de", "a@x.de", "a_b@x.de", "ab@x.de", "b@x.de"}));
  counted.list.SetSorting(false);  // what is shown stays; the next row goes on top
  counted.list.AddAddress("0@x.de");
  EXPECT_EQ(counted.list.RowText(0), "0@x.de");
  EXPECT_EQ(counted.list.RowText(1), "a-b@x.de");
  EXPECT_EQ(counted.list.RowText(7), "b@x.de");
}

// The first sort compares texts eight bytes at a time: long shared beginnings, texts that end
// at or just after such a step, texts that begin others, and bytes beyond ASCII (today's
// rules keep umlauts) must still come out in byte order.
TEST(AddressList, FirstSortIsByteOrderWhateverTheTextsShare) {
  const std::string shared[] = {"", "k", "kunde.0", "kunde.00", "kunde.000", "kunde.0000000", "kunde.00000000",
                                "kunde.000000000000000", "kunde.0000000000000000", "m\xc3\xbcller"};
  const std::string letters[] = {"0", "1", ".", "-", "_", "a", "z", "@", "\xc3\xbc", "\xc3\xa4"};
  std::mt19937 random(2026);
  std::set<std::string> texts;
  for (const std::string& start : shared) {
    texts.insert(start + "@x.de");
    for (int n = 0; n < 300; ++n) {
      std::string text = start;
      const auto length = std::uniform_int_distribution<int>(0, 20)(random);
      for (int i = 0; i < length; ++i) text += letters[random() % std::size(letters)];
      texts.insert(text);
    }
  }
  AddressList list;
  for (auto text = texts.rbegin(); text != texts.rend(); ++text) ASSERT_TRUE(list.AddAddress(*text)) << *text;
  std::vector<std::string> shuffled(texts.begin(), texts.end());
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  AddressList shuffledList;
  shuffledList.AddAddresses(shuffled);

  list.SetSorting(true);
  shuffledList.SetSorting(true);
  // std::string compares as unsigned bytes, as memcmp does.
  const Rows expected(texts.begin(), texts.end());
  EXPECT_EQ(RowsOf(list), expected);
  EXPECT_EQ(RowsOf(shuffledList), expected);
}

TEST(AddressList, BatchInUnsortedModeGoesOnTopInOrder) {
  CountedList counted({"xx@y.de"});
  const Rows batch = {"bb@y.de", "aa@y.de", "BB@y.de", "xx@Y.DE", "cc@y.de"};
  std::vector<std::size_t> positions;
  EXPECT_EQ(counted.list.AddAddresses(batch, &positions), 3u);
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(RowsOf(counted.list), (Rows{"cc@y.de", "aa@y.de", "bb@y.de", "xx@y.de"}));
}

TEST(AddressList, BatchInSortedModeReportsFinalPositions) {
  struct Case {
    const char* what;
    Rows before;
    Rows batch;
    Rows after;
    std::vector<std::size_t> positions;
  };
  const Case cases[] = {
      {"interleaved", {"bb@y.de", "dd@y.de"}, {"ee@y.de", "aa@y.de", "cc@y.de", "AA@y.de"},
       {"aa@y.de", "bb@y.de", "cc@y.de", "dd@y.de", "ee@y.de"}, {0, 2, 4}},
      {"into an empty list", {}, {"bb@y.de", "aa@y.de"}, {"aa@y.de", "bb@y.de"}, {0, 1}},
      {"all behind", {"aa@y.de"}, {"cc@y.de", "bb@y.de"}, {"aa@y.de", "bb@y.de", "cc@y.de"}, {1, 2}},
      {"all in front", {"cc@y.de"}, {"bb@y.de", "aa@y.de"}, {"aa@y.de", "bb@y.de", "cc@y.de"}, {0, 1}},
      {"only repeats", {"aa@y.de"}, {"AA@y.de", "aa@y.de"}, {"aa@y.de"}, {}},
  };
  for (const Case& c : cases) {
    CountedList counted(c.before);
    counted.list.SetSorting(true);
    std::vector<std::size_t> positions;
    EXPECT_EQ(counted.list.AddAddresses(c.batch, &positions), c.positions.size()) << c.what;
    EXPECT_EQ(positions, c.positions) << c.what;
    EXPECT_EQ(RowsOf(counted.list), c.after) << c.what;
    for (const std::size_t position : c.positions) {
      EXPECT_TRUE(counted.list.Contains(counted.list.RowText(position))) << c.what;
    }
  }
}

// A copy whose rows still pointed at the original's texts would read freed memory.
TEST(AddressList, ACopyOutlivesItsOriginal) {
  AddressList copy;
  {
    AddressList original;
    original.AddAddress("bb@x.de");
    original.AddAddress("aa@x.de");
    copy = original;
    original.Clear();
    original.AddAddress("zz@x.de");
  }
  const AddressList second(copy);
  copy.AddAddress("cc@x.de");
  EXPECT_EQ(RowsOf(copy), (Rows{"cc@x.de", "aa@x.de", "bb@x.de"}));
  EXPECT_EQ(RowsOf(second), (Rows{"aa@x.de", "bb@x.de"}));
  EXPECT_FALSE(second.Contains("cc@x.de"));
}

// The plain behaviour the list must show: one vector of texts in display order.
class ModelList {
 public:
  static std::string Lower(std::string address) {
    for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return address;
  }
  bool Holds(const std::string& address) const {
    return std::find(rows.begin(), rows.end(), Lower(address)) != rows.end();
  }
  bool Add(const std::string& typed) {
    if (Holds(typed)) return false;
    const std::string address = Lower(typed);
    rows.insert(sorted ? std::lower_bound(rows.begin(), rows.end(), address) : rows.begin(), address);
    return true;
  }
  void DeleteMarked(const std::vector<bool>& marked) {
    Rows kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!marked[i]) kept.push_back(rows[i]);
    }
    rows = kept;
    SetSorting(true);
  }
  void SetSorting(bool on) {
    if (on) std::sort(rows.begin(), rows.end());
    sorted = on;
  }
  Rows rows;
  bool sorted = false;
};

// Many operations in random order on a pool large enough to make the index grow and collide.
TEST(AddressList, BehavesLikeThePlainModel) {
  std::mt19937 random(42);
  Rows pool;
  for (int n = 0; n < 3000; ++n) pool.push_back("n" + std::to_string(n * 7919 % 10007) + "@X.de");
  auto pick = [&] {
    std::string address = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    if (random() % 2 == 0) address[0] = 'N';
    return address;
  };

  AddressList list;
  ModelList model;
  for (int step = 0; step < 400; ++step) {
    const auto operation = random() % 100;
    if (operation < 50) {
      for (int i = 0; i < 40; ++i) {
        const std::string address = pick();
        ASSERT_EQ(list.AddAddress(address), model.Add(address)) << "step " << step << ": " << address;
      }
    } else if (operation < 85) {
      Rows batch(std::uniform_int_distribution<std::size_t>(0, 200)(random));
      for (std::string& address : batch) address = pick();
      std::set<std::string> before(model.rows.begin(), model.rows.end());
      for (const std::string& address : batch) model.Add(address);
      std::vector<std::size_t> expectedPositions;
      for (std::size_t i = 0; i < model.rows.size(); ++i) {
        if (before.count(model.rows[i]) == 0) expectedPositions.push_back(i);
      }
      std::vector<std::size_t> positions;
      list.AddAddresses(batch, &positions);
      ASSERT_EQ(positions, expectedPositions) << "step " << step;
    } else if (operation < 95) {
      std::vector<bool> marked(model.rows.size());
      for (std::size_t i = 0; i < marked.size(); ++i) marked[i] = random() % 3 == 0;
      list.DeleteMarkedEntries([&](std::size_t position) { return marked.at(position); });
      model.DeleteMarked(marked);
    } else if (operation < 98) {
      const bool on = random() % 2 == 0;
      list.SetSorting(on);
      model.SetSorting(on);
    } else {
      list.Clear();
      model.rows.clear();
    }
    ASSERT_EQ(RowsOf(list), model.rows) << "step " << step;
    ASSERT_EQ(list.SortingOn(), model.sorted) << "step " << step;
  }
  ASSERT_FALSE(model.rows.empty());
  for (const std::string& address : pool) {
    EXPECT_EQ(list.Contains(address), model.Holds(address)) << address;
  }
}

// Deleting most of a long list leaves most of the stored texts unused, and they are copied
// away; every kept row must still read, be found, and keep out its repeats, in a copy too.
TEST(AddressList, DeletingMostOfALongListKeepsEveryRemainingRowIntact) {
  AddressList list;
  std::vector<std::string> addresses;
  for (int n = 0; n < 120000; ++n) addresses.push_back("kunde.nummer" + std::to_string(n) + "@Firma.de");
  list.AddAddresses(addresses);
  ASSERT_EQ(list.RowCount(), addresses.size());
  // Unsorted, the top row is the last one added.
  list.DeleteMarkedEntries([](std::size_t position) { return position % 10 != 0; });
  ASSERT_EQ(list.RowCount(), 12000u);

  std::set<std::string> expected;
  for (std::size_t n = addresses.size() - 1, position = 0;; --n, ++position) {
    if (position % 10 == 0) expected.insert("kunde.nummer" + std::to_string(n) + "@firma.de");
    if (n == 0) break;
  }
  const Rows rows = RowsOf(list);
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), expected);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  for (const std::string& address : expected) ASSERT_TRUE(list.Contains(address)) << address;
  EXPECT_FALSE(list.Contains("kunde.nummer1@firma.de"));

  const AddressList copy = list;
  EXPECT_EQ(RowsOf(copy), rows);
  EXPECT_EQ(list.AddAddresses(addresses), addresses.size() - expected.size());
  EXPECT_EQ(list.RowCount(), addresses.size());
  EXPECT_EQ(RowsOf(copy), rows);
}

TEST(AddressList, RowTextPastTheEndThrows) {
  CountedList counted({"ab@cd.de"});
  EXPECT_THROW(counted.list.RowText(1), std::out_of_range);
}

// The first name seen for an address stays, as its source does; a later name fills a row
// that had none; a deleted row forgets its name, so the address found again takes a new one.
TEST(AddressList, FirstNameSeenStaysWithTheRow) {
  AddressList list;
  AddressBatch first;
  first.Append("max@firma.de", AddressBatch::kFileItself, "Max Mustermann");
  first.Append("eva@firma.de");
  list.AddAddresses(first, "a.eml");
  AddressBatch second;
  second.Append("max@firma.de", AddressBatch::kFileItself, "Maximilian");
  second.Append("eva@firma.de", AddressBatch::kFileItself, "Eva Muster");
  second.Append("neu@firma.de", AddressBatch::kFileItself, "Neu");
  list.AddAddresses(second, "b.eml");
  list.NameAddress("fremd@firma.de", "Nie gesehen");  // not in the list: not kept
  list.SetSorting(true);
  ASSERT_EQ(list.RowCount(), 3U);
  EXPECT_EQ(list.RowText(0), "eva@firma.de");
  EXPECT_EQ(list.RowName(0), "Eva Muster");
  EXPECT_EQ(list.RowPath(0), "a.eml");  // the source stays the first one
  EXPECT_EQ(list.RowName(1), "Max Mustermann");
  EXPECT_EQ(list.RowName(2), "Neu");
  const AddressList copy = list;
  EXPECT_EQ(copy.RowName(1), "Max Mustermann");

  list.DeleteMarkedEntries([](std::size_t position) { return position == 1; });
  list.AddAddresses(second, "c.eml");
  EXPECT_EQ(list.RowName(list.RowText(1) == "max@firma.de" ? 1 : 0), "Maximilian");
  list.Clear();
  list.AddAddresses(first, "a.eml");
  EXPECT_EQ(list.RowName(0), "");
  EXPECT_EQ(list.RowName(1), "Max Mustermann");
}

}  // namespace
}  // namespace quorvex
