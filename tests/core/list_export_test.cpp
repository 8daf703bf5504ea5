// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/list_export.h"

#include <gtest/gtest.h>

#include <string>

#include "extraction/address_list.h"

namespace quorvex {
namespace {

AddressList ListOf(std::initializer_list<const char*> addresses) {
  AddressList list;
  for (const char* address : addresses) list.AddAddress(address);
  return list;
}

TEST(BuildListFileContent, EmptyList) {
  const AddressList empty;
  EXPECT_EQ(BuildListFileContent(empty, false), "");
  EXPECT_EQ(BuildListFileContent(empty, true), "E-Mail-Adresse\r\n");
}

TEST(BuildListFileContent, RowsFromTheTopEachEndedByCrLf) {
  const AddressList list = ListOf({"eins@a.de", "zwei@a.de", "drei@a.de"});  // shown newest first
  EXPECT_EQ(BuildListFileContent(list, false), "drei@a.de\r\nzwei@a.de\r\neins@a.de\r\n");
  EXPECT_EQ(BuildListFileContent(list, true), "E-Mail-Adresse\r\ndrei@a.de\r\nzwei@a.de\r\neins@a.de\r\n");
}

TEST(BuildListFileContent, FollowsTheSortedOrderOnceSortingIsOn) {
  AddressList list = ListOf({"bb@a.de", "cc@a.de", "aa@a.de"});
  list.SetSorting(true);
  EXPECT_EQ(BuildListFileContent(list, false), "aa@a.de\r\nbb@a.de\r\ncc@a.de\r\n");
}

// A field a spreadsheet would read as a formula gets an apostrophe in front; everything else
// is written as RFC 4180 asks, a plain field byte for byte as it is.
TEST(AppendCsvField, GuardsFormulasAndQuotesWhatNeedsIt) {
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"/home/anna/post.eml", "/home/anna/post.eml"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"sagte \"hallo\"", "\"sagte \"\"hallo\"\"\""},
      {"zwei\nzeilen", "\"zwei\nzeilen\""},
      {"=1+1", "\"'=1+1\""},
      {"=HYPERLINK(\"http://x.de\",\"Klick\")", "\"'=HYPERLINK(\"\"http://x.de\"\",\"\"Klick\"\")\""},
      {"+49 30", "\"'+49 30\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUMME(A1)", "\"'@SUMME(A1)\""},
      {"\tcmd", "\"'\tcmd\""},
      {"\r=1", "\"'\r=1\""},
      // Only the first byte counts.
      {"a=1", "a=1"},
      {" =1", " =1"},
  };
  for (const auto& c : cases) {
    std::string written = "x,";
    AppendCsvField(written, c.field);
    EXPECT_EQ(written, "x," + c.written) << c.field;
  }
}

TEST(ProposedListFileName, DatedNameInTheProgramFolder) {
  struct Case {
    LocalDateTime when;
    bool csv;
    std::string name;
  };
  const Case cases[] = {
      {{2004, 7, 5, 10, 24, 33}, false, "/opt/quorvex/e-Mail-Adressen (05.07.2004 10-24-33).txt"},
      {{2004, 7, 5, 10, 24, 33}, true, "/opt/quorvex/e-Mail-Adressen (05.07.2004 10-24-33).csv"},
      {{2025, 12, 31, 23, 59, 59}, false, "/opt/quorvex/e-Mail-Adressen (31.12.2025 23-59-59).txt"},
      {{2001, 1, 2, 0, 0, 0}, true, "/opt/quorvex/e-Mail-Adressen (02.01.2001 00-00-00).csv"},
      {{999, 1, 1, 3, 4, 5}, false, "/opt/quorvex/e-Mail-Adressen (01.01.0999 03-04-05).txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposedListFileName("/opt/quorvex/", c.when, c.csv), c.name);
  }
}

// An installed program's folder cannot be written by the user: proposing the list there made a
// plain "save" fail.
TEST(ListProposalFolder, HomeFolderWhenTheProgramFolderIsNotWritable) {
  EXPECT_EQ(quorvex::ListProposalFolder("/opt/q/", true, "/home/anna"), "/opt/q/");
  EXPECT_EQ(quorvex::ListProposalFolder("/usr/lib/quorvex/", false, "/home/anna"), "/home/anna/");
  EXPECT_EQ(quorvex::ListProposalFolder("/usr/lib/quorvex/", false, ""), "/usr/lib/quorvex/");
}

TEST(SystemClock, GivesACalendarDate) {
  const LocalDateTime now = SystemClock{}.Now();
  EXPECT_GE(now.year, 2024);  // catches a year still counted from 1900
  EXPECT_GE(now.month, 1);    // catches a month still counted from 0
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  EXPECT_LE(now.second, 60);
}

}  // namespace
}  // namespace quorvex
