// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/at_reference_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference_scanner.h"

namespace quorvex::deep {
namespace {

using quorvex::testing::EscapeBytes;

struct Case {
  std::string input;
  std::string expected;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"", ""},
      {"no references here", "no references here"},
      {"max&#64;firma.de", "max@firma.de"},
      {"max&#064;firma.de", "max@firma.de"},
      {"max&#0000000000064;firma.de", "max@firma.de"},
      {"max&#x40;firma.de", "max@firma.de"},
      {"max&#X40;firma.de", "max@firma.de"},
      {"max&#x0040;firma.de", "max@firma.de"},
      {"max&commat;firma.de", "max@firma.de"},
      {"max%40firma.de", "max@firma.de"},
      {"mailto:max%40firma.de?subject=x", "mailto:max@firma.de?subject=x"},
      // Without the closing ";" a browser still shows "@"; the next byte stays.
      {"max&#64firma.de", "max@firma.de"},
      {"max&#x40 firma.de", "max@ firma.de"},
      // Not a reference to "@": kept byte for byte.
      {"&#65; &#640; &#6; &#x41; &#x400; &#; &#x; &#xg; &commat &Commat; &amp; %41 %4 %", 
       "&#65; &#640; &#6; &#x41; &#x400; &#; &#x; &#xg; &commat &Commat; &amp; %41 %4 %"},
      {"&&#64;%%40&commat&commat;", "&@%@&commat@"},
      {"&#0000", "&#0000"},
      {"ends in &#x40", "ends in @"},
      {"ends in &#064", "ends in @"},
      {"trailing &#x4", "trailing &#x4"},
      {"trailing %", "trailing %"},
      {"&#64;&#64;%40%40", "@@@@"},
      {"a&#6464;b", "a&#6464;b"},
      {"a&#x4040;b", "a&#x4040;b"},
  };
  return cases;
}

std::string DecodeInWindows(std::string_view input, const std::vector<std::size_t>& cuts) {
  std::string out;
  const AtReferenceDecoder::Emit append = [&out](std::string_view piece) {
    EXPECT_FALSE(piece.empty()) << "an empty piece was passed on";
    out.append(piece);
    return true;
  };
  AtReferenceDecoder decoder;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Feed(input.substr(from, cut - from), append);
    from = cut;
  }
  decoder.Feed(input.substr(from), append);
  decoder.Finish(append);
  return out;
}

TEST(AtReferenceDecoder, DecodesEachFormOfTheAtSignAndNothingElse) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(DecodeAtReferences(c.input), c.expected) << EscapeBytes(c.input);
  }
}

// A reference cut by a window's end must decode as when whole, at every cut and every pair
// of cuts.
TEST(AtReferenceDecoder, WindowsCutAnywhereGiveTheSameText) {
  for (const Case& c : Cases()) {
    for (std::size_t first = 0; first <= c.input.size(); ++first) {
      EXPECT_EQ(DecodeInWindows(c.input, {first}), c.expected) << EscapeBytes(c.input) << " cut at " << first;
      for (std::size_t second = first; second <= c.input.size(); ++second) {
        ASSERT_EQ(DecodeInWindows(c.input, {first, second}), c.expected)
            << EscapeBytes(c.input) << " cut at " << first << " and " << second;
      }
    }
  }
}

TEST(AtReferenceDecoder, OneByteWindowsGiveTheSameText) {
  for (const Case& c : Cases()) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < c.input.size(); ++i) cuts.push_back(i);
    EXPECT_EQ(DecodeInWindows(c.input, cuts), c.expected) << EscapeBytes(c.input);
  }
}

TEST(AtReferenceDecoder, AWindowWithoutAmpersandOrPercentPassesAsTheSameView) {
  const std::string window = "kontakt: max@firma.de, nichts zu tun";
  std::vector<std::string_view> passed;
  AtReferenceDecoder decoder;
  decoder.Feed(window, [&passed](std::string_view piece) {
    passed.push_back(piece);
    return true;
  });
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].data(), window.data());
  EXPECT_EQ(passed[0].size(), window.size());
}

TEST(AtReferenceDecoder, AWindowWhoseAmpersandsAreNoReferencesIsNotCopied) {
  const std::string window = "Tom &amp; Jerry, 100 % sicher";
  std::vector<std::string_view> passed;
  AtReferenceDecoder decoder;
  decoder.Feed(window, [&passed](std::string_view piece) {
    passed.push_back(piece);
    return true;
  });
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].data(), window.data());
}

// Leading zeros are counted, not kept: a reference of a hundred million zeros holds no memory.
TEST(AtReferenceDecoder, EndlessLeadingZerosAreCountedNotStored) {
  const std::string zeros(1 << 20, '0');
  std::string out;
  std::size_t outBytes = 0;
  const AtReferenceDecoder::Emit count = [&](std::string_view piece) {
    outBytes += piece.size();
    if (out.size() < 16) out.append(piece.substr(0, 16));
    return true;
  };
  AtReferenceDecoder decoder;
  decoder.Feed("a&#", count);
  for (int i = 0; i < 100; ++i) decoder.Feed(zeros, count);
  decoder.Feed("64;b", count);
  decoder.Finish(count);
  EXPECT_EQ(out, "a@b");
  EXPECT_EQ(outBytes, 3u);
}

TEST(AtReferenceDecoder, AFalseEmitStopsFeeding) {
  AtReferenceDecoder decoder;
  const AtReferenceDecoder::Emit refuse = [](std::string_view) { return false; };
  EXPECT_FALSE(decoder.Feed("x&#64;y", refuse));
  AtReferenceDecoder plain;
  EXPECT_FALSE(plain.Feed("xy", refuse));
}

}  // namespace
}  // namespace quorvex::deep
