// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/reference_decoder.h"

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
      {"&&#64;%%40&commat&commat;", "&@%@&commat@"},
      {"&#0000", "&#0000"},
      {"ends in &#x40", "ends in @"},
      {"ends in &#064", "ends in @"},
      {"trailing &#x4", "trailing \x04"},
      {"trailing %", "trailing %"},
      {"&#64;&#64;%40%40", "@@@@"},
      // Every character, not only "@": a newsletter writes whole addresses so.
      {"&#109;&#97;&#105;&#108;&#116;&#111;:&#102;&#101;&#101;&#100;&#98;&#97;&#99;&#107;&#64;&#108;&#111;&#99;&#107;"
       "&#101;&#114;&#103;&#110;&#111;&#109;&#101;&#46;&#99;&#111;&#109;",
       "mailto:feedback@lockergnome.com"},
      {"max&#x2E;muster&period;x&#46y", "max.muster.x.y"},
      {"&#65; &#640; &#x41; &#x400; a&#6464;b", "A \xca\x80 A \xd0\x80 a\xe1\xa5\x80" "b"},
      {"&amp; &lt;a@b.de&gt; &uuml;ber &NotEqualTilde;", "& <a@b.de> \xc3\xbc" "ber \xe2\x89\x82\xcc\xb8"},
      // The old names stand without ";" too, the others only with it.
      {"&amp x &uumlber &commat x &period x", "& x \xc3\xbc" "ber &commat x &period x"},
      // Invisible characters between the letters of an address vanish, as on the screen.
      {"max&shy;muster&#8203;@firma&#xFEFF;.de", "maxmuster@firma.de"},
      // No reference: kept byte for byte.
      {"&#; &#x; &#xg; &Commat; &foo; &1; & ; &#0; &#1114112; &#x110000; &#xD800; &#11141111;",
       "&#; &#x; &#xg; &Commat; &foo; &1; & ; &#0; &#1114112; &#x110000; &#xD800; &#11141111;"},
      {"&" + std::string(40, 'a') + ";", "&" + std::string(40, 'a') + ";"},
      {"&#00000001114111;", "\xf4\x8f\xbf\xbf"},
      // "%" escapes other than %40 only inside a link, which ends at white space, a quote, "<", ">".
      {"%41 %4 % 100%2E", "%41 %4 % 100%2E"},
      {"mailto:Hans%20Meier%20%3Chans.meier@firma.de%3E", "mailto:Hans Meier <hans.meier@firma.de>"},
      {"MailTo:a%2Eb%2C%20c x%2E", "MailTo:a.b, c x%2E"},
      {"<a href=\"http://x.de/?to=max%2Emuster%40firma.de\">y%2E</a>", "<a href=\"http://x.de/?to=max.muster@firma.de\">y%2E</a>"},
      {"<A HREF='?e=a%2Eb'> href=c%2Ed ref=e%2Ef", "<A HREF='?e=a.b'> href=c.d ref=e%2Ef"},
  };
  return cases;
}

std::string DecodeInWindows(std::string_view input, const std::vector<std::size_t>& cuts) {
  std::string out;
  const ReferenceDecoder::Emit append = [&out](std::string_view piece) {
    EXPECT_FALSE(piece.empty()) << "an empty piece was passed on";
    out.append(piece);
    return true;
  };
  ReferenceDecoder decoder;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Feed(input.substr(from, cut - from), append);
    from = cut;
  }
  decoder.Feed(input.substr(from), append);
  decoder.Finish(append);
  return out;
}

TEST(ReferenceDecoder, DecodesEveryCharacterReferenceAndTheEscapesOfLinks) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(DecodeReferences(c.input), c.expected) << EscapeBytes(c.input);
  }
}

// A reference cut by a window's end must decode as when whole, at every cut and every pair
// of cuts.
TEST(ReferenceDecoder, WindowsCutAnywhereGiveTheSameText) {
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

TEST(ReferenceDecoder, OneByteWindowsGiveTheSameText) {
  for (const Case& c : Cases()) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < c.input.size(); ++i) cuts.push_back(i);
    EXPECT_EQ(DecodeInWindows(c.input, cuts), c.expected) << EscapeBytes(c.input);
  }
}

TEST(ReferenceDecoder, AWindowWithoutAmpersandOrPercentPassesAsTheSameView) {
  const std::string window = "kontakt: max@firma.de, nichts zu tun";
  std::vector<std::string_view> passed;
  ReferenceDecoder decoder;
  decoder.Feed(window, [&passed](std::string_view piece) {
    passed.push_back(piece);
    return true;
  });
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].data(), window.data());
  EXPECT_EQ(passed[0].size(), window.size());
}

TEST(ReferenceDecoder, AWindowWhoseAmpersandsAreNoReferencesIsNotCopied) {
  const std::string window = "Tom & Jerry, 100 % sicher, R&D-Abteilung, &#; &foo;";
  std::vector<std::string_view> passed;
  ReferenceDecoder decoder;
  decoder.Feed(window, [&passed](std::string_view piece) {
    passed.push_back(piece);
    return true;
  });
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].data(), window.data());
}

// Leading zeros are counted, not kept: a reference of a hundred million zeros holds no memory.
TEST(ReferenceDecoder, EndlessLeadingZerosAreCountedNotStored) {
  const std::string zeros(1 << 20, '0');
  std::string out;
  std::size_t outBytes = 0;
  const ReferenceDecoder::Emit count = [&](std::string_view piece) {
    outBytes += piece.size();
    if (out.size() < 16) out.append(piece.substr(0, 16));
    return true;
  };
  ReferenceDecoder decoder;
  decoder.Feed("a&#", count);
  for (int i = 0; i < 100; ++i) decoder.Feed(zeros, count);
  decoder.Feed("64;b", count);
  decoder.Finish(count);
  EXPECT_EQ(out, "a@b");
  EXPECT_EQ(outBytes, 3u);
}

// A reference that turns out to be none goes on as the bytes it was, its zeros in pieces of
// bounded size, never as one copy of them all.
TEST(ReferenceDecoder, EndlessZerosOfNoReferenceGoOnInBoundedPieces) {
  const std::string zeros(1 << 20, '0');
  for (const std::string_view end : {std::string_view("zz x"), std::string_view("")}) {
    std::size_t zerosOut = 0;
    std::size_t largestPiece = 0;
    std::string others;  // every byte but the zeros, in order
    const ReferenceDecoder::Emit count = [&](std::string_view piece) {
      largestPiece = std::max(largestPiece, piece.size());
      for (const char c : piece) {
        if (c == '0') {
          ++zerosOut;
        } else {
          others += c;
        }
      }
      return true;
    };
    ReferenceDecoder decoder;
    decoder.Feed("&#x", count);
    for (int i = 0; i < 20; ++i) decoder.Feed(zeros, count);
    decoder.Feed(end, count);
    decoder.Finish(count);
    EXPECT_EQ(zerosOut, 20u * zeros.size());
    EXPECT_LE(largestPiece, 64u * 1024) << end;
    EXPECT_EQ(others, "&#x" + std::string(end)) << end;
  }
}

TEST(ReferenceDecoder, AFalseEmitStopsFeeding) {
  ReferenceDecoder decoder;
  const ReferenceDecoder::Emit refuse = [](std::string_view) { return false; };
  EXPECT_FALSE(decoder.Feed("x&#64;y", refuse));
  ReferenceDecoder plain;
  EXPECT_FALSE(plain.Feed("xy", refuse));
}

}  // namespace
}  // namespace quorvex::deep
