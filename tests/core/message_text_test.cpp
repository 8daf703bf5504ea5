// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/message_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "util/messages.h"

namespace quorvex {
namespace {

struct EscapeCase {
  const char* name;
  std::string_view messageTemplate;
  std::string_view decoded;
};

// Test listings show the case's name instead of its bytes.
void PrintTo(const EscapeCase& row, std::ostream* out) { *out << row.name; }

class DecodeEscapesTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DecodeEscapesTest, WritesTheTableCharacter) {
  EXPECT_EQ(DecodeEscapes(GetParam().messageTemplate), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeEscapesTest,
    ::testing::Values(
        EscapeCase{"Plain", "Keine Escapes hier.", "Keine Escapes hier."},
        EscapeCase{"Empty", "", ""}, EscapeCase{"TabBothCases", "a\\tb\\Tc", "a\tb\tc"},
        EscapeCase{"CarriageReturnAloneBothCases", "a\\nb\\Nc", "a\rb\rc"},
        EscapeCase{"LineFeedBothCases", "a\\lb\\Lc", "a\nb\nc"},
        EscapeCase{"DoubleQuoteBothCases", "\\hx\\H", "\"x\""},
        EscapeCase{"Backslash", "C:\\\\Daten", "C:\\Daten"},
        // What an escape writes is not read again: "\\" then "n" stays a backslash and an n.
        EscapeCase{"EscapedBackslashBeforeN", "a\\\\nb", "a\\nb"},
        EscapeCase{"OtherLetterKeepsItsCase", "\\Mit \\mir", "Mit mir"},
        EscapeCase{"OtherCharacter", "100\\%", "100%"},
        EscapeCase{"TrailingBackslashDropped", "Ende\\", "Ende"},
        EscapeCase{"OnlyBackslash", "\\", ""},
        EscapeCase{"EscapedTrailingBackslashKept", "Ende\\\\", "Ende\\"},
        // Multi-byte UTF-8 after a backslash: the first byte is taken as the escaped
        // character, so the bytes come through unchanged.
        EscapeCase{"Utf8AfterBackslash", "\\ä", "ä"}),
    [](const auto& row) { return std::string(row.param.name); });

struct PlaceholderCase {
  const char* name;
  std::string_view decoded;
  std::vector<std::string_view> values;
  std::string_view filled;
};

void PrintTo(const PlaceholderCase& row, std::ostream* out) { *out << row.name; }

class FillPlaceholdersTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(FillPlaceholdersTest, InsertsValues) {
  EXPECT_EQ(FillPlaceholders(GetParam().decoded, GetParam().values), GetParam().filled);
}

const std::vector<std::string_view> kTenValues = {"v1", "v2", "v3", "v4", "v5",
                                                  "v6", "v7", "v8", "v9", "v10"};

INSTANTIATE_TEST_SUITE_P(
    Table, FillPlaceholdersTest,
    ::testing::Values(
        PlaceholderCase{"NoPlaceholders", "Nichts zu tun.", {"x"}, "Nichts zu tun."},
        PlaceholderCase{"Two", "%1 und %2", {"eins", "zwei"}, "eins und zwei"},
        PlaceholderCase{"AnyOrderAndRepeated", "%2%1%2", {"a", "b"}, "bab"},
        PlaceholderCase{"MissingValueRemoved", "[%3]", {"a", "b"}, "[]"},
        PlaceholderCase{"NoValuesAtAll", "a%1b%9c", {}, "abc"},
        PlaceholderCase{"TenthValue", "%10", kTenValues, "v10"},
        // %10 is value 10 even when only value 1 is given; it is not value 1 and a "0".
        PlaceholderCase{"TenWinsOverOne", "%10", {"eins"}, ""},
        PlaceholderCase{"DigitAfterOneIsText", "%11", {"eins"}, "eins1"},
        PlaceholderCase{"TenFollowedByDigit", "%100", kTenValues, "v100"},
        PlaceholderCase{"NineThenDigit", "%95", kTenValues, "v95"},
        PlaceholderCase{"PercentZeroKept", "%0", {"x"}, "%0"},
        PlaceholderCase{"PercentLetterKept", "%a", {"x"}, "%a"},
        PlaceholderCase{"PercentAtEndKept", "100%", {"x"}, "100%"},
        PlaceholderCase{"DoublePercent", "%%1", {"x"}, "%x"},
        // Inserted values are never searched again.
        PlaceholderCase{"ValueHoldingPlaceholder", "%1|%2", {"%2", "b"}, "%2|b"},
        PlaceholderCase{"ValueEndingInPercentBeforeDigit", "%1%2", {"%", "2"}, "%2"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FormatMessageText, QuotesValueWithEscapedDoubleQuotes) {
  EXPECT_EQ(FormatMessageText("Datei \\h%1\\h fehlt", {"a.txt"}), "Datei \"a.txt\" fehlt");
}

TEST(FormatMessageText, ValueWithBackslashesPercentAndEscapeLettersStandsAsItIs) {
  const std::string_view path = "/daten/\\n%1\\h%10/100%.txt";
  EXPECT_EQ(FormatMessageText("Pfad: %1\\n", {path}),
            std::string("Pfad: ") + std::string(path) + "\r");
}

TEST(FormatMessageText, ValuesBeyondTheTenthAreIgnored) {
  EXPECT_EQ(FormatMessageText("%1 %10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}),
            "1 10");
}

TEST(FormatMessageText, WithoutValuesRemovesEveryPlaceholder) {
  EXPECT_EQ(FormatMessageText("a%1b%10c"), "abc");
}

// The read-failure message is the template the scanner really shows.
TEST(FormatMessageText, ReadFailureMessage) {
  const std::string shown =
      FormatMessageText(text::kReadFailureTemplate, {"/home/u/a\\b%2.txt", text::kProductName});
  EXPECT_EQ(shown,
            "Die Datei /home/u/a\\b%2.txt konnte nicht eingelesen werden. Ggf. ist sie zurzeit von "
            "einer anderen Applikation geöffnet.\r\rDrücken Sie 'Ja', um den Zugriff zu "
            "wiederholen.\rWählen Sie 'Nein', um die Datei auszulassen und fortzufahen.Mit "
            "Abbrechen beenden Sie Quorvex.");
}

TEST(FormatMessageText, UpdateQueryAddress) {
  EXPECT_EQ(FormatMessageText("https://example.invalid/?find_update&app=%1&ver=%2&win=%3",
                              {"Quorvex", "1.8.8", "Linux 6.1"}),
            "https://example.invalid/?find_update&app=Quorvex&ver=1.8.8&win=Linux 6.1");
}

}  // namespace
}  // namespace quorvex
