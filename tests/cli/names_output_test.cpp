// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan --format names-csv and vcard on mails: the display names of the header fields
// and of "Name <address>" lines, raw without deep search and decoded with it, the first name
// of an address kept, the same for any number of jobs; the vCards read back by vobject in
// its strict mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

constexpr std::string_view kMail =
    "From: Max Mustermann <max@firma.de>\r\n"
    "To: \"Mustermann, Eva\" <eva@firma.de>, bob@firma.de (Bob Baumeister),\r\n"
    "  Carla Gefaltet\r\n <carla@firma.de>\r\n"
    "Cc: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@firma.de>\r\n"
    "Subject: Treffen mit Max <betreff@firma.de>\r\n"
    "\r\n"
    "Am 3. Mai schrieb Max Mustermann <zitat@firma.de>:\r\n"
    "Dora Diener <dora@firma.de>\r\n"
    "Schreiben Sie an <info@firma.de>\r\n";

// A second mail names Max differently and Info for the first time.
constexpr std::string_view kLaterMail =
    "From: Maximilian <max@firma.de>\r\n"
    "To: Info Team <info@firma.de>\r\n"
    "\r\n";

std::string Expected(std::string_view juergen) {
  return "Name,E-Mail-Adresse\r\n"
         "Max Mustermann,max@firma.de\r\n"
         "\"Mustermann, Eva\",eva@firma.de\r\n"
         "Bob Baumeister,bob@firma.de\r\n"
         "Carla Gefaltet,carla@firma.de\r\n" +
         std::string(juergen) + ",juergen@firma.de\r\n" +
         ",betreff@firma.de\r\n"
         ",zitat@firma.de\r\n"
         "Dora Diener,dora@firma.de\r\n"
         "Info Team,info@firma.de\r\n";
}

TEST(NamesOutput, RawHeadersWithoutDeepSearchDecodedWithIt) {
  const TempDir temp;
  const std::string first = temp.WriteFile("a.eml", kMail);
  const std::string later = temp.WriteFile("b.eml", kLaterMail);
  for (const std::string jobs : {"1", "3"}) {
    const CommandRun plain = RunQuorvexScan({"--format", "names-csv", "-j", jobs, first, later});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, Expected("\"'=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?=\"")) << jobs;
    const CommandRun deep = RunQuorvexScan({"--deep", "--format", "names-csv", "-j", jobs, first, later});
    EXPECT_EQ(deep.exitCode, 0) << deep.err;
    EXPECT_EQ(deep.out, Expected("Jürgen Müller")) << jobs;
  }
}

// A file read in windows (over 1 MB) and one in parts (a small split size is not available
// from the command line, so the windows stand for the seams): the names come along.
TEST(NamesOutput, BigFileReadInWindows) {
  const TempDir temp;
  std::string big;
  while (big.size() < 3 * 1024 * 1024) big += "Füllzeile ohne Adresse, nur Text.\r\n";
  big += std::string(kMail);
  const std::string file = temp.WriteFile("gross.mbox", big);
  const CommandRun run = RunQuorvexScan({"--format", "names-csv", file});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\r\nMax Mustermann,max@firma.de\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\nDora Diener,dora@firma.de\r\n"), std::string::npos) << run.out;
}

// The formats without names are as they were: no name turns up in them.
TEST(NamesOutput, OtherFormatsCarryNoNames) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.eml", kMail);
  const CommandRun run = RunQuorvexScan({"--format", "csv", "--sort", file});
  EXPECT_EQ(run.out,
            "E-Mail-Adresse\r\nbetreff@firma.de\r\nbob@firma.de\r\ncarla@firma.de\r\ndora@firma.de\r\neva@firma.de\r\n"
            "info@firma.de\r\njuergen@firma.de\r\nmax@firma.de\r\nzitat@firma.de\r\n");
}

TEST(NamesOutput, VCardsReadBackByVobjectStrict) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.eml", kMail);
  const std::string cards = temp / "karten.vcf";
  const CommandRun run = RunQuorvexScan({"--deep", "--format", "vcard", "-o", cards, file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string script = temp.WriteFile("lesen.py", R"(
import sys, vobject
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    text = f.read()
for card in vobject.readComponents(text, validate=True, ignoreUnreadable=False, allowQP=False):
    n = card.n.value
    print(card.email.value, card.fn.value, n.family, n.given, sep="|")
)");
  const std::string out = temp / "gelesen";
  const std::string command = std::string(QUORVEX_SYSTEM_PYTHON) + " '" + script + "' '" + cards + "' > '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Newest on top, as the window saves the list.
  EXPECT_EQ(testing::ReadFileBytes(out),
            "info@firma.de|info@firma.de||\n"
            "dora@firma.de|Dora Diener|Diener|Dora\n"
            "zitat@firma.de|zitat@firma.de||\n"
            "betreff@firma.de|betreff@firma.de||\n"
            "juergen@firma.de|Jürgen Müller|Müller|Jürgen\n"
            "carla@firma.de|Carla Gefaltet|Gefaltet|Carla\n"
            "bob@firma.de|Bob Baumeister|Baumeister|Bob\n"
            "eva@firma.de|Mustermann, Eva|Mustermann|Eva\n"
            "max@firma.de|Max Mustermann|Mustermann|Max\n");
}

}  // namespace
}  // namespace quorvex
