// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {
namespace {

std::vector<std::string_view> TableLabels() {
  std::vector<std::string_view> labels;
  std::string_view rest = kTopLevelDomains.substr(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    labels.push_back(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
  }
  return labels;
}

TEST(TopLevelTable, HasTheAgreedShape) {
  EXPECT_EQ(kTopLevelDomains.size(), 768u);
  EXPECT_TRUE(kTopLevelDomains.starts_with("/ac/ad/ae/af/"));
  EXPECT_TRUE(kTopLevelDomains.ends_with("/za/zm/zw/"));

  const std::vector<std::string_view> labels = TableLabels();
  std::vector<std::string_view> longer;
  std::size_t twoLetter = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (const char c : labels[i]) EXPECT_TRUE(c >= 'a' && c <= 'z') << labels[i];
    if (i > 0) {
      EXPECT_LT(labels[i - 1], labels[i]) << "table out of order at " << labels[i];
    }
    if (labels[i].size() == 2) {
      ++twoLetter;
    } else {
      longer.push_back(labels[i]);
    }
  }
  EXPECT_EQ(twoLetter, 243u);
  EXPECT_EQ(longer, (std::vector<std::string_view>{"biz", "com", "edu", "info", "kids", "mil", "net",
                                                    "org", "pro"}));
}

// The fast lookup must agree with the table text for every entry and for near misses.
TEST(TopLevelTable, LookupAgreesWithEveryEntry) {
  for (const std::string_view label : TableLabels()) {
    EXPECT_TRUE(IsAcceptedTopLevel(label)) << label;
  }
}

// Every label of two and three bytes, from letters and the bytes around them: accepted exactly
// when the table lists it.
TEST(TopLevelTable, LookupAcceptsNoShortLabelTheTableLacks) {
  const std::vector<std::string_view> listed = TableLabels();
  const std::string_view bytes = "abcdefghijklmnopqrstuvwxyz`{@AZ09-._";
  std::size_t accepted = 0;
  for (const char first : bytes) {
    for (const char second : bytes) {
      const std::string two{first, second};
      const bool inTable = std::find(listed.begin(), listed.end(), two) != listed.end();
      EXPECT_EQ(IsAcceptedTopLevel(two), inTable) << two;
      accepted += inTable ? 1 : 0;
      for (const char third : bytes) {
        const std::string three{first, second, third};
        const bool threeInTable = std::find(listed.begin(), listed.end(), three) != listed.end();
        ASSERT_EQ(IsAcceptedTopLevel(three), threeInTable) << three;
        accepted += threeInTable ? 1 : 0;
      }
    }
  }
  // All but the two longer labels ("info", "kids") were met above.
  EXPECT_EQ(accepted + 2, listed.size());
}

TEST(TopLevelTable, AcceptsAndRejects) {
  struct Case {
    std::string_view label;
    bool accepted;
  };
  const Case cases[] = {
      {"de", true},    {"com", true},   {"info", true},  {"kids", true},  {"zw", true},
      {"ac", true},    {"uk", true},    {"gov", false},  {"int", false},  {"eu", false},
      {"name", false}, {"gb", false},   {"aero", false}, {"museum", false}, {"coop", false},
      {"DE", false},   {"De", false},   {"d", false},    {"", false},     {"c0m", false},
      {"d-e", false},  {"co", true},    {"kid", false},  {"kidsx", false}, {"ac/ad", false},
      {"/de", false},  {"de/", false},  {"i", false},    {"nfo", false},  {"zz", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAcceptedTopLevel(c.label), c.accepted) << "label \"" << c.label << "\"";
  }
}

TEST(TrimToAlnum, DropsNonAlnumFromBothEnds) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"abc", "abc"},
      {".-_", ""},
      {"._-ab", "ab"},
      {"ab.", "ab"},
      {"-a.b_", "a.b"},
      {"..a..", "a"},
      {"a", "a"},
      {"9", "9"},
      {"A", ""},  // capitals are not letters here: the scanner folds first
      {"\xe4x\xe4", "x"},
      {std::string("\0ab\0", 4), "ab"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    TrimToAlnum(text);
    EXPECT_EQ(text, c.out) << "input \"" << c.in << "\"";
  }
}

TEST(HasSpecialPair, FindsTwoNonAlnumSideBySide) {
  struct Case {
    std::string_view text;
    bool pair;
  };
  const Case cases[] = {
      {"", false},     {"a", false},    {".", false},     {"a.b-c_d", false}, {"a..b", true},
      {"a.-b", true},  {"_-", true},    {"ab.", false},   {".ab.", false},    {"ab@.cd", true},
      {"ab@cd", false}, {"a\xe4\xe4", true}, {"ab-", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasSpecialPair(c.text), c.pair) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace quorvex
