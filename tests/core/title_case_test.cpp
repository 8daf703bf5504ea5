// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/title_case.h"

#include <gtest/gtest.h>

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
