// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan --block-list as a user calls it: the addresses and domains of every list given
// are kept out of the output, -o's file and the count of --stats; a list that cannot be used
// stops the run before anything is scanned.
#include <gtest/gtest.h>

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
    "From: Max@Firma.de\nTo: anna@kunde.de, info@firma.de\nCc: noreply@shop.de, bernd@kunde.de\n\n"
    "Gruss, max@firma.de\n";

std::string StatsLine(const std::string& err) {
  const std::size_t at = err.find("quorvex-scan: Statistik");
  return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
}

TEST(BlockListCommand, KeepsTheListsAddressesAndDomainsOut) {
  const TempDir temp;
  const std::string mail = temp.WriteFile("post.eml", std::string(kMail));
  const std::string addresses = temp.WriteFile("abgemeldet.txt", "max@firma.de\r\nnoreply@shop.de\r\n");
  const std::string domains = temp.WriteFile("eigene.csv", "Name;E-Mail\nFirma;@FIRMA.de\n");
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const CommandRun run =
        RunQuorvexScan({"--stats", "--jobs", jobs, "--block-list", addresses, "--block-list=" + domains, mail});
    EXPECT_EQ(run.out, "anna@kunde.de\nbernd@kunde.de\n");
    EXPECT_EQ(run.exitCode, 0);
    // max@ twice, info@ by its domain, noreply@: three addresses, each counted once.
    const std::string stats = StatsLine(run.err);
    EXPECT_NE(stats.find("gefundene Adressen: 2, davon neu: 2, übersprungen oder nicht lesbar: 0, "
                         "von der Sperrliste übergangen: 3, Dauer: "),
              std::string::npos)
        << run.err;
  }
}

TEST(BlockListCommand, OutputFileAndSortedOutputLeaveThemOutToo) {
  const TempDir temp;
  const std::string mail = temp.WriteFile("post.eml", std::string(kMail));
  const std::string list = temp.WriteFile("sperre.txt", "@firma.de\nnoreply@shop.de\n");
  const std::string saved = temp / "liste.csv";
  const CommandRun toFile = RunQuorvexScan({"--block-list", list, "-o", saved, "--csv", mail});
  EXPECT_EQ(toFile.exitCode, 0);
  EXPECT_EQ(testing::ReadFileBytes(saved), "E-Mail-Adresse\r\nbernd@kunde.de\r\nanna@kunde.de\r\n");
  const CommandRun sorted = RunQuorvexScan({"--sort", "--block-list", list, mail});
  EXPECT_EQ(sorted.out, "anna@kunde.de\nbernd@kunde.de\n");
}

// Everything blocked is nothing found: status 1, as for a file without addresses.
TEST(BlockListCommand, EverythingBlockedIsStatusOne) {
  const TempDir temp;
  const std::string mail = temp.WriteFile("post.eml", std::string(kMail));
  const std::string list = temp.WriteFile("alle.txt", "@firma.de\n@kunde.de\n@shop.de\n");
  const CommandRun run = RunQuorvexScan({"--block-list", list, mail});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 1);
}

// Without a block list, --stats says nothing about one.
TEST(BlockListCommand, StatsWithoutAListStayAsTheyWere) {
  const TempDir temp;
  const CommandRun run = RunQuorvexScan({"--stats", temp.WriteFile("post.eml", std::string(kMail))});
  EXPECT_EQ(StatsLine(run.err).find("Sperrliste"), std::string::npos) << run.err;
}

TEST(BlockListCommand, AListThatCannotBeUsedStopsTheRunBeforeTheScan) {
  const TempDir temp;
  const std::string mail = temp.WriteFile("post.eml", std::string(kMail));
  const std::string good = temp.WriteFile("gut.txt", "max@firma.de\n");
  const std::string bad = temp.WriteFile("kaputt.txt", "max@firma.de\r\n\r\nMax Mustermann\r\n");
  const std::string binary = temp.WriteFile("bild.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"--block-list", good, "--block-list", bad, mail},
       "quorvex-scan: Die Sperrliste '" + bad +
           "' enthält in Zeile 3 keine E-Mail-Adresse: 'Max Mustermann'. Sie wird nicht geladen.\n"},
      {{"--block-list", temp / "fehlt.txt", mail},
       "quorvex-scan: Die Sperrliste '" + (temp / "fehlt.txt") + "' gibt es nicht.\n"},
      {{"--block-list", binary, mail},
       "quorvex-scan: Die Sperrliste '" + binary +
           "' ist keine Textdatei (Zeile 3 enthält ein Nullzeichen) und wird nicht geladen.\n"},
      {{"--block-list", temp.Path().string(), mail},
       "quorvex-scan: Die Sperrliste '" + temp.Path().string() + "' ist ein Ordner, keine Datei.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const CommandRun run = RunQuorvexScan(c.arguments);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 2);
  }
}

TEST(BlockListCommand, WithoutAFileNameIsAWrongCall) {
  const CommandRun run = RunQuorvexScan({"post.eml", "--block-list"});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--block-list"), std::string::npos) << run.err;
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
}  // namespace quorvex
