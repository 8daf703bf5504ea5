// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The display name read from the text around an address: the forms that carry one, the
// sentences that only look like one, the header fields that name people, and the cap.
#include "extraction/display_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

// The name written with the last address in text (its run: from after the last separator
// before the "@" to the first byte after the domain that is no address byte).
std::string NameIn(const std::string& text) {
  const std::size_t at = text.rfind('@');
  std::size_t begin = at;
  while (begin > 0 && std::string_view("<> \t\r\n,:;\"()").find(text[begin - 1]) == std::string_view::npos) --begin;
  std::size_t end = at + 1;
  while (end < text.size() && std::string_view("<> \t\r\n,:;\"()").find(text[end]) == std::string_view::npos) ++end;
  std::string scratch;
  return std::string(DisplayNameAt(text, begin, end, scratch));
}

TEST(DisplayName, FormsThatCarryANameAndSentencesThatDoNot) {
  struct Case {
    std::string text;
    std::string name;
  };
  const std::vector<Case> cases{
      {"Max Mustermann <max@firma.de>", "Max Mustermann"},
      {"\"Mustermann, Max\" <max@firma.de>", "Mustermann, Max"},
      {"  \"Mustermann, Max\"   <max@firma.de>", "Mustermann, Max"},
      {"Kopie an \"Max \\\"Maxi\\\" M.\" <max@firma.de>", "Max \"Maxi\" M."},
      {"eva@firma.de, Max Mustermann <max@firma.de>", "Max Mustermann"},
      {"Ludwig van Beethoven <lvb@firma.de>", "Ludwig van Beethoven"},
      {"Ärger Östlich <a@firma.de>", "Ärger Östlich"},
      {"text\nDora Diener <dora@firma.de>\nmehr", "Dora Diener"},
      // Sentences and other text before an address in angle brackets.
      {"Am 3. Mai schrieb Max Mustermann <max@firma.de>:", ""},
      {"Schreiben Sie an <info@firma.de>", ""},
      {"Bitte an Max <max@firma.de>", ""},
      {"Eins Zwei Drei Vier <max@firma.de>", ""},
      {"Subject: Treffen mit Max <max@firma.de>", ""},
      {"<max@firma.de>", ""},
      {"Max Mustermann max@firma.de", ""},
      {"Max Mustermann <max@firma.de", ""},
      {"\"max@firma.de\" <max@firma.de>", ""},
      {"\"ohne Ende <max@firma.de>", ""},
      // Header fields that name people, in any case, folded too.
      {"From: Max <max@firma.de>", "Max"},
      {"from: am 3. Mai <max@firma.de>", "am 3. Mai"},
      {"To: a@b.de, Eva Muster <eva@firma.de>", "Eva Muster"},
      {"Cc: Team Nord\r\n <nord@firma.de>", "Team Nord"},
      {"Reply-To: x@y.de,\r\n\tVertrieb\r\n  Süd <sued@firma.de>", "Vertrieb Süd"},
      {"Sender: =?UTF-8?Q?J=C3=BCrgen?= <j@firma.de>", "=?UTF-8?Q?J=C3=BCrgen?="},
      {"From: max@firma.de (Max Mustermann)", "Max Mustermann"},
      {"To: max@firma.de  (Max)", "Max"},
      {"Subject: max@firma.de (Max Mustermann)", ""},
      {"X-From: Max <max@firma.de>", ""},
      {"From: max@firma.de (nicht\nzu)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameIn(c.text), c.name) << c.text;
}

TEST(DisplayName, CappedAtACharactersStart) {
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "Ä";  // two bytes each
  const std::string name = NameIn("From: x" + long_name + " <max@firma.de>");
  EXPECT_LE(name.size(), kMostNameBytes);
  EXPECT_GE(name.size(), kMostNameBytes - 1);
  EXPECT_EQ(name.substr(0, 1), "x");
  EXPECT_EQ(name.back(), '\x84');  // ends with a whole "Ä"
}

// The look back is bounded: a quote opened far before the address is not searched for, and
// nothing before the text is read (the run at the very start).
TEST(DisplayName, LooksOnlyAFewHundredBytesBack) {
  const std::string far = "\"" + std::string(2000, 'x') + "\" <max@firma.de>";
  EXPECT_EQ(NameIn(far), "");
  std::string scratch;
  const std::string text = "max@firma.de>";
  EXPECT_EQ(DisplayNameAt(text, 0, 12, scratch), "");
  EXPECT_EQ(DisplayNameAt(text, 5, 3, scratch), "");
  EXPECT_EQ(DisplayNameAt(text, 0, 99, scratch), "");
}

}  // namespace
}  // namespace quorvex
