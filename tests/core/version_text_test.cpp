// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/version_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvex {
namespace {

TEST(VersionText, OwnVersion) {
  EXPECT_EQ(VersionText(VersionForm::Full), "1.8.8");
  EXPECT_EQ(VersionText(VersionForm::ShortInBrackets), " (V1.8)");
}

struct RevisionCase {
  int revision;
  const char* shortText;
};

void PrintTo(const RevisionCase& row, std::ostream* out) { *out << "revision " << row.revision; }

class RevisionLetterTest : public ::testing::TestWithParam<RevisionCase> {};

// Revision / 100 rounded half to even: 150 -> 2 (b), 250 -> 2 (b), 350 -> 4 (d), 450 -> 4 (d).
TEST_P(RevisionLetterTest, ShortInBrackets) {
  EXPECT_EQ(VersionText(VersionForm::ShortInBrackets, 1, 8, GetParam().revision),
            GetParam().shortText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RevisionLetterTest,
    ::testing::Values(RevisionCase{0, " (V1.8)"}, RevisionCase{8, " (V1.8)"},
                      RevisionCase{99, " (V1.8)"}, RevisionCase{100, " (V1.8a)"},
                      RevisionCase{149, " (V1.8a)"}, RevisionCase{150, " (V1.8b)"},
                      RevisionCase{151, " (V1.8b)"}, RevisionCase{250, " (V1.8b)"},
                      RevisionCase{251, " (V1.8c)"}, RevisionCase{349, " (V1.8c)"},
                      RevisionCase{350, " (V1.8d)"}, RevisionCase{450, " (V1.8d)"},
                      RevisionCase{451, " (V1.8e)"}),
    [](const auto& row) { return std::to_string(row.param.revision); });

TEST(VersionText, FullHasNoLeadingZeros) {
  EXPECT_EQ(VersionText(VersionForm::Full, 1, 8, 8), "1.8.8");
  EXPECT_EQ(VersionText(VersionForm::Full, 2, 10, 1234), "2.10.1234");
  EXPECT_EQ(VersionText(VersionForm::Full, 0, 0, 0), "0.0.0");
}

}  // namespace
}  // namespace quorvex
