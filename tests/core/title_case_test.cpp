// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/title_case.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <ostream>
#include <string>
#include <string_view>

namespace quorvex {
namespace {

struct TitleCase {
  const char* name;
  std::string_view text;
  std::string_view titled;
};

// Test listings show the case's name instead of its bytes.
void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class TitleCaseWordsTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleCaseWordsTest, EveryRunOfLettersStartsWithACapital) {
  EXPECT_EQ(TitleCaseWords(GetParam().text), GetParam().titled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleCaseWordsTest,
    ::testing::Values(
        TitleCase{"Empty", "", ""},
        TitleCase{"FileName", "mein_adressbuch.txt", "Mein_Adressbuch.Txt"},
        TitleCase{"DigitSeparatesRuns", "x2y", "X2Y"},
        TitleCase{"LeadingDigitStays", "2nd file", "2Nd File"},
        TitleCase{"AllCapitals", "KUNDEN LISTE-ALT.CSV", "Kunden Liste-Alt.Csv"},
        TitleCase{"NoLetters", "123-45_6.7", "123-45_6.7"}, TitleCase{"SingleLetter", "q", "Q"},
        TitleCase{"Umlauts", "äPFEL.TXT", "Äpfel.Txt"},
        TitleCase{"SharpSInsideWord", "GROẞE STRAẞE", "Große Straße"},
        TitleCase{"AccentsAfterSeparators", "école-über_ökonomie", "École-Über_Ökonomie"},
        TitleCase{"Greek", "ΑΘΉΝΑ ΚΑΙ ΣΠΆΡΤΗ", "Αθήνα Και Σπάρτη"},
        TitleCase{"Cyrillic", "москва.doc", "Москва.Doc"},
        // Case changes that alter the length of the UTF-8 form must be re-encoded correctly.
        TitleCase{"ThreeByteLowerToTwoByteUpper", "ⱥb ⱥ", "Ⱥb Ⱥ"},
        TitleCase{"DotlessIToAscii", "ıx", "Ix"},
        // Bytes that are not UTF-8 are no letters and pass unchanged; they split runs.
        TitleCase{"Latin1ByteFirst", "\xE4pfel", "\xE4Pfel"},
        TitleCase{"InvalidByteInside",
                  "ab\xFF"
                  "cd",
                  "Ab\xFF"
                  "Cd"},
        TitleCase{"CutOffSequenceAtEnd", "abc\xC3", "Abc\xC3"},
        TitleCase{"OverlongSlash", "\xC0\xAFx", "\xC0\xAFX"},
        TitleCase{"EncodedSurrogate", "a\xED\xA0\x80z", "A\xED\xA0\x80Z"},
        TitleCase{"LoneContinuationBytes", "\x80\xBFq", "\x80\xBFQ"}),
    [](const auto& row) { return std::string(row.param.name); });

// Plain ASCII takes a short way around the C library's tables: for every pair of ASCII
// characters, after a letter and after none, it must give what the tables give.
TEST(TitleCaseWords, AsciiAgreesWithTheUnicodeTables) {
  const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(unicode, static_cast<locale_t>(nullptr));
  const auto expected = [unicode](std::string_view text) {
    std::string titled;
    bool previousIsLetter = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<wint_t>(static_cast<unsigned char>(text[i]));
      wint_t cased = i == 0 ? towupper_l(c, unicode) : towlower_l(c, unicode);
      const bool isLetter = iswalpha_l(cased, unicode) != 0;
      if (i != 0 && isLetter && !previousIsLetter) cased = towupper_l(cased, unicode);
      titled.push_back(static_cast<char>(cased));
      previousIsLetter = isLetter;
    }
    return titled;
  };
  for (int first = 1; first < 128; ++first) {
    for (int second = 1; second < 128; ++second) {
      for (const std::string_view lead : {"", "k", "-"}) {
        std::string text(lead);
        text.push_back(static_cast<char>(first));
        text.push_back(static_cast<char>(second));
        ASSERT_EQ(TitleCaseWords(text), expected(text)) << "characters " << first << ", " << second;
      }
    }
  }
  freelocale(unicode);
}

struct LetterCase {
  const char* name;
  std::string_view text;
  bool letter;
};

void PrintTo(const LetterCase& row, std::ostream* out) { *out << row.name; }

class IsLetterCharTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(IsLetterCharTest, JudgesTheFirstCharacter) {
  EXPECT_EQ(IsLetterChar(GetParam().text), GetParam().letter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsLetterCharTest,
    ::testing::Values(LetterCase{"Empty", "", false}, LetterCase{"Ascii", "a1", true},
                      LetterCase{"Capital", "Z", true}, LetterCase{"Digit", "1a", false},
                      LetterCase{"Underscore", "_", false}, LetterCase{"Space", " ", false},
                      LetterCase{"Umlaut", "ä", true}, LetterCase{"SharpS", "ß", true},
                      LetterCase{"Cyrillic", "ж", true}, LetterCase{"Han", "中", true},
                      LetterCase{"Euro", "€", false}, LetterCase{"Latin1Byte", "\xE4", false},
                      LetterCase{"CutOffUmlaut", "\xC3", false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvex
