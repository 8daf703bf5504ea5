// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/filter_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorvex {
namespace {

TEST(MakeFilterEntry, TrimsSpacesOnlyAndLowerCases) {
  struct Case {
    std::string_view typed;
    bool checked;
    std::string_view fragment;
    bool active;
  };
  const Case cases[] = {
      {" .DE ", true, ".de", true},
      {".de", false, ".de", false},           // typed but unchecked: no effect
      {"", true, "", false},                  // checked but empty
      {"     ", true, "", false},             // checked but only spaces
      {"\t.de", true, "\t.de", true},         // only the space character is trimmed
      {".de\r", true, ".de\r", true},
      {"  a b  ", true, "a b", true},         // inner spaces stay
      {"MüLLER@", true, "m\xc3\xbcller@", true},  // A-Z only: the UTF-8 umlaut is kept as typed
      {"x", true, "x", true},
  };
  for (const Case& c : cases) {
    const FilterEntry entry = MakeFilterEntry(c.typed, c.checked);
    EXPECT_EQ(entry.fragment, c.fragment) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(entry.checked, c.checked);
    EXPECT_EQ(entry.Active(), c.active) << "typed \"" << c.typed << "\"";
  }
}

TEST(FilterSettings, PassesByPlainSubstringTests) {
  struct Case {
    std::string_view must;
    bool mustChecked;
    std::string_view mustNot;
    bool mustNotChecked;
    std::string_view address;
    bool passes;
  };
  const Case cases[] = {
      {"", false, "", false, "ab@cd.de", true},
      {" .DE ", true, "", false, "ab@cd.de", true},
      {" .DE ", true, "", false, "ab@cd.com", false},
      {".de", false, "", false, "ab@cd.com", true},     // unchecked must-contain is ignored
      {"   ", true, "", false, "ab@cd.com", true},      // checked but blank is ignored
      {"", false, "spam", true, "spam@cd.de", false},
      {"", false, "spam", true, "ab@cd.de", true},
      {"", false, "spam", false, "spam@cd.de", true},   // unchecked must-not-contain is ignored
      {"de", true, "de", true, "ab@cd.de", false},      // the same fragment in both: nothing passes
      {"de", true, "de", true, "ab@cd.com", false},
      {"b@c", true, "", false, "ab@cd.de", true},       // a fragment may hold "@"
      {"b@c", true, "", false, "ab.x@cd.de", false},
      {"ab@cd.de", true, "", false, "ab@cd.de", true},  // the whole address is a substring
      {"ab@cd.de.", true, "", false, "ab@cd.de", false},
  };
  for (const Case& c : cases) {
    const FilterSettings filters{MakeFilterEntry(c.must, c.mustChecked),
                                 MakeFilterEntry(c.mustNot, c.mustNotChecked)};
    EXPECT_EQ(filters.Passes(c.address), c.passes)
        << "must \"" << c.must << "\" (" << c.mustChecked << "), must not \"" << c.mustNot << "\" ("
        << c.mustNotChecked << "), address " << c.address;
  }
}

}  // namespace
}  // namespace quorvex
