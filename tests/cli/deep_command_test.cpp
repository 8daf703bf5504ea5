// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan -d / --deep as a user calls it: what archives and mails hold is found only when
// asked for, named with its member by --with-source and --json; a hostile file is one warning
// line and the files after it are scanned; a big mailbox gives at least what the plain scan
// gives, the same for any number of jobs.
#include <archive.h>
#include <gtest/gtest.h>

#include <set>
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DeepCommand, FindsMembersOnlyWhenAskedAndNamesThem) {
  const TempDir temp;
  const std::string zip = temp.WriteFile(
      "paket.zip", deep::testing::MakeZip({{"ordner/liste.txt", "Kontakt: im.zip@firma.de " + std::string(500, 'x')}}));
  const std::string text = temp.WriteFile("text.txt", "offen@firma.de");

  const CommandRun plain = RunQuorvexScan({zip, text});
  EXPECT_EQ(plain.out, "offen@firma.de\n") << plain.err;
  for (const char* option : {"-d", "--deep"}) {
    const CommandRun run = RunQuorvexScan({option, "--sort", zip, text});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "im.zip@firma.de\noffen@firma.de\n") << option;
  }
  const CommandRun sources = RunQuorvexScan({"--deep", "--with-source", "--sort", zip, text});
  EXPECT_EQ(sources.out, "im.zip@firma.de\t" + zip + "\tordner/liste.txt\noffen@firma.de\t" + text + "\n");
  const CommandRun json = RunQuorvexScan({"--deep", "--json", zip});
  EXPECT_EQ(json.out, "{\"address\":\"im.zip@firma.de\",\"path\":\"" + zip + "\",\"member\":\"ordner/liste.txt\"}\n");
}

TEST(DeepCommand, AHostileFileIsOneWarningLineAndTheNextFileIsScanned) {
  const TempDir temp;
  const std::string bomb =
      temp.WriteFile("1-bombe.gz", deep::testing::Compress(ARCHIVE_FILTER_GZIP, std::string(std::size_t{40} << 20, '\0')));
  const std::string after = temp.WriteFile("2-danach.txt", "danach@firma.de");
  const CommandRun run = RunQuorvexScan({"--deep", bomb, after});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "danach@firma.de\n");
  const std::vector<std::string> messages = Lines(run.err);
  ASSERT_EQ(messages.size(), 1u) << run.err;
  EXPECT_EQ(messages[0].rfind("quorvex-scan: ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find(bomb), std::string::npos) << messages[0];
}

TEST(DeepCommand, ABigMailboxGivesAtLeastThePlainAddressesForAnyJobs) {
  const TempDir temp;
  std::string mbox;
  for (int i = 0; i < 500; ++i) {
    const std::string n = std::to_string(i);
    mbox += "From absender" + n + "@firma.de Mon Jan  1 10:00:00 2024\nFrom: kopf" + n +
            "@firma.de\nDate: Mon, 1 Jan 2024 10:00:00 +0100\n\nFrom the desk of text" + n + "@firma.de\n" +
            std::string(2500, 'x') + "\n\n";
  }
  const std::string path = temp.WriteFile("postfach.mbox", mbox);
  const CommandRun plain = RunQuorvexScan({path});
  const CommandRun deep = RunQuorvexScan({"--deep", "--jobs", "1", path});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(deep.exitCode, 0) << deep.err;
  EXPECT_EQ(deep.err, "");
  const std::vector<std::string> plainLines = Lines(plain.out);
  const std::vector<std::string> deepList = Lines(deep.out);
  const std::set<std::string> deepLines(deepList.begin(), deepList.end());
  EXPECT_EQ(plainLines.size(), 1500u);
  for (const std::string& line : plainLines) EXPECT_EQ(deepLines.count(line), 1u) << line;
  EXPECT_EQ(RunQuorvexScan({"--deep", "--jobs", "2", path}).out, deep.out);
}

}  // namespace
}  // namespace quorvex
