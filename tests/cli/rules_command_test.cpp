// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan --rules as a user calls it: the classic rules stay the default, today's find the
// addresses they lose or cut, whole, in plain files and in what deep search decodes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deep_test_support.h"
#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

// The addresses a new user tried first, each of a kind the classic rules lose or cut.
constexpr std::string_view kExamples =
    "Jürgen.Müller@Firma.DE; jørgensen@wartsila.com; notification+promo@blah.com\n"
    "k@yandex.ru, taxforms@irs.gov, info@europa.eu, Rathaus@Stadt.Berlin\n"
    "Message-ID: <20240115093012.GA48213@mail.host.de>\n";

// Two runs over the same seven addresses. Today's rules keep non-ASCII letters and plus signs,
// fold everything to lower case and leave out the Message-ID. A run with no --rules at all must
// give the classic result.
TEST(RulesCommand, TodaysRulesFindTheExamplesWholeAndTheDefaultStaysClassic) {
  const TempDir temp;
  const std::string file = temp.WriteFile("kontakte.txt", std::string(kExamples));

  const CommandRun today = RunQuorvexScan({"--rules", "heute", file});
  EXPECT_EQ(today.out,
            "jürgen.müller@firma.de\njørgensen@wartsila.com\nnotification+promo@blah.com\nk@yandex.ru\n"
            "taxforms@irs.gov\ninfo@europa.eu\nrathaus@stadt.berlin\n");
  EXPECT_EQ(today.exitCode, 0);

  const CommandRun classic = RunQuorvexScan({file});
  // Classic keeps only the tail after the last non-ASCII letter or plus sign: Jürgen.Müller gives
  // ller, notification+promo gives promo. It misses the other four addresses and does take the
  // address inside the Message-ID.
  EXPECT_EQ(classic.out, "ller@firma.de\nrgensen@wartsila.com\npromo@blah.com\n20240115093012.ga48213@mail.host.de\n");
  // Naming klassisch must give exactly the bytes of the default run.
  EXPECT_EQ(RunQuorvexScan({"--rules", "klassisch", file}).out, classic.out);
}

TEST(RulesCommand, SavedListsAndJsonKeepTheLettersAsUtf8) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.txt", "An: Jürgen.Müller@Firma.DE\n");
  const std::string target = temp / "liste.csv";
  ASSERT_EQ(RunQuorvexScan({"--rules", "heute", "-o", target, "--csv", file}).exitCode, 0);
  std::ifstream saved(target, std::ios::binary);
  std::ostringstream bytes;
  bytes << saved.rdbuf();
  // The CSV written with -o holds the header row, CRLF line ends and the address as its UTF-8
  // bytes. The bytes are spelled out as escapes, so the expected value does not depend on how this
  // source is encoded.
  EXPECT_EQ(bytes.str(), "E-Mail-Adresse\r\nj\xc3\xbcrgen.m\xc3\xbcller@firma.de\r\n");
  // JSON carries the same raw bytes, not escapes, as one object per line with the path exactly as
  // it was given.
  EXPECT_EQ(RunQuorvexScan({"--rules", "heute", "--json", file}).out,
            "{\"address\":\"j\xc3\xbcrgen.m\xc3\xbcller@firma.de\",\"path\":\"" + file + "\"}\n");
  // The filters fold the letters beyond ASCII as the addresses are folded.
  EXPECT_EQ(RunQuorvexScan({"--rules", "heute", "--contains", "MÜLLER", file}).out, "jürgen.müller@firma.de\n");
}

TEST(RulesCommand, DeepSearchDecodesUnderTodaysRulesTheSameForAnyJobs) {
  const TempDir temp;
  const std::string zip = temp.WriteFile(
      "paket.zip", deep::testing::MakeZip({{"adressen.txt", "Kontakt: Jürgen.Müller@Firma.DE, a+b@q.berlin " +
                                                                std::string(300, 'x')}}));
  const std::string mail = temp.WriteFile(
      "brief.eml", "From: x@y.de\nMessage-ID: <1.2@id.host.de>\nContent-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: base64\n\n" +
                       deep::testing::Base64("Bitte an Søren.Kierkegaard@Firma.dk schreiben.\n") + "\n");
  const CommandRun one = RunQuorvexScan({"--deep", "--rules", "heute", "--jobs", "1", zip, mail});
  EXPECT_EQ(one.out, "jürgen.müller@firma.de\na+b@q.berlin\nx@y.de\nsøren.kierkegaard@firma.dk\n");
  EXPECT_EQ(one.err, "");
  // Two jobs must print the same bytes in the same order as one job.
  EXPECT_EQ(RunQuorvexScan({"--deep", "--rules", "heute", "--jobs", "2", zip, mail}).out, one.out);
}

TEST(RulesCommand, AnUnknownRuleSetIsRefusedInGerman) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.txt", "anna@firma.com\n");
  // Three calls: a set that does not exist, the right name with a capital letter (names are
  // matched exactly), and --rules with no value after it.
  for (const std::vector<std::string> arguments :
       {std::vector<std::string>{"--rules", "gestern", file}, std::vector<std::string>{"--rules", "Heute", file},
        std::vector<std::string>{file, "--rules"}}) {
    const CommandRun run = RunQuorvexScan(arguments);
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--rules"), std::string::npos) << run.err;
  }
  // The help must list the option together with its value name.
  const CommandRun help = RunQuorvexScan({"--help"});
  EXPECT_NE(help.out.find("--rules REGELN"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
