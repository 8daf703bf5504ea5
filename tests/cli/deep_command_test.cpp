// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan -d / --deep as a user calls it: what archives and mails hold is found only when
// asked for, named with its member by --with-source and --json; a hostile file is one warning
// line and the files after it are scanned; a big mailbox gives at least what the plain scan
// gives, the same for any number of jobs.
#include <archive.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// A zip written byte by byte, as Python's zipfile and `zip -0 -X` write one: every member
// stored as it is, without the extra fields other packers put between a name and its data, so
// that in the raw bytes a member's name runs straight into its text. encrypted: every member
// carries the mark of a password (its 12 bytes of header and its data are filler).
std::string HandMadeZip(const std::vector<std::pair<std::string, std::string>>& members, bool encrypted,
                        const std::string& comment = {}) {
  const auto crc32 = [](std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const auto put = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
  };
  std::string body;
  std::string directory;
  for (const auto& [name, text] : members) {
    const std::string data = encrypted ? std::string(12, '\x5a') + text : text;
    const auto offset = static_cast<std::uint32_t>(body.size());
    for (std::string* record : {&body, &directory}) {
      const bool central = record == &directory;
      put(*record, central ? 0x02014B50u : 0x04034B50u, 4);
      if (central) put(*record, 20, 2);
      put(*record, 20, 2);
      put(*record, encrypted ? 1 : 0, 2);
      put(*record, 0, 2);                                             // stored
      put(*record, 0, 4);                                             // time and date
      put(*record, crc32(text), 4);
      put(*record, static_cast<std::uint32_t>(data.size()), 4);
      put(*record, static_cast<std::uint32_t>(text.size()), 4);
      put(*record, static_cast<std::uint32_t>(name.size()), 2);
      put(*record, 0, 2);                                             // no extra field
      if (central) {
        for (const int bytes : {2, 2, 2, 4}) put(*record, 0, bytes);  // comment, disk, attributes
        put(*record, offset, 4);
      }
      *record += name;
    }
    body += data;
  }
  std::string zip = body + directory;
  put(zip, 0x06054B50u, 4);
  put(zip, 0, 4);
  put(zip, static_cast<std::uint32_t>(members.size()), 2);
  put(zip, static_cast<std::uint32_t>(members.size()), 2);
  put(zip, static_cast<std::uint32_t>(directory.size()), 4);
  put(zip, static_cast<std::uint32_t>(body.size()), 4);
  put(zip, static_cast<std::uint32_t>(comment.size()), 2);
  return zip + comment;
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

// A member's name is the packer's choice of bytes: in a notice it is shown as --with-source
// shows it, never as a terminal command or invalid UTF-8.
TEST(DeepCommand, AMembersNameInANoticeIsShownWithoutControlBytes) {
  const TempDir temp;
  const std::string name = "\xc2\x9b""31mrot\x1b]0;titel\x07\xff.txt";
  const std::string zip = temp.WriteFile(
      "geheim.zip", deep::testing::MakeArchive({ARCHIVE_FORMAT_ZIP, 0, "zip:encryption=zipcrypt", "kennwort"},
                                                 {{name, "innen@firma.de"}}));
  const CommandRun run = RunQuorvexScan({"--deep", zip});
  EXPECT_EQ(run.exitCode, 1) << run.err;  // nothing found
  EXPECT_EQ(run.err, "quorvex-scan: Tiefensuche: '" + zip +
                         " \u203a \\xc2\\x9b31mrot\\x1b]0;titel\\x07\\xff.txt' ist verschlüsselt und wird übergangen.\n");
}

// A member named like a formula stays text when the CSV with sources is opened in a
// spreadsheet; the address column is as ever.
TEST(DeepCommand, AMemberNamedLikeAFormulaIsNoFormulaInTheCsvWithSources) {
  const TempDir temp;
  const std::string zip = temp.WriteFile(
      "paket.zip", deep::testing::MakeZip({{"=HYPERLINK(\"http://x.de\",\"Klick\")", "drin@firma.de"},
                                           {"-1+2", "auch@firma.de"}}));
  const std::string csv = temp / "fundstellen.csv";
  const CommandRun run = RunQuorvexScan({"--deep", "--with-source", "--csv", "--sort", "-o", csv, zip});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::ReadFileBytes(csv), "E-Mail-Adresse,Datei,Enthalten in\r\n"
                                         "auch@firma.de," + zip + ",\"'-1+2\"\r\n"
                                         "drin@firma.de," + zip + ",\"'=HYPERLINK(\"\"http://x.de\"\",\"\"Klick\"\")\"\r\n");
}

// A zip of zips full of encrypted members: the first notices about the file are shown, the
// rest only counted in one line, and what the open members hold is found all the same.
TEST(DeepCommand, NoticesAboutOneFileAreCappedWithACountOfTheRest) {
  const TempDir temp;
  std::vector<std::pair<std::string, std::string>> inner;
  for (int i = 0; i < 40; ++i) inner.emplace_back("geheim" + std::to_string(i) + ".txt", "geheim@firma.de");
  const std::string encrypted = HandMadeZip(inner, true);
  const std::string storm = temp.WriteFile(
      "sturm.zip", deep::testing::MakeZip({{"a.zip", encrypted}, {"offen.txt", "offen@firma.de"},
                                           {"b.zip", encrypted}, {"c.zip", encrypted}}));
  const std::string after = temp.WriteFile("danach.zip", deep::testing::MakeZip({{"b.zip", encrypted}}));
  const CommandRun run = RunQuorvexScan({"--deep", storm, after});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "offen@firma.de\n");
  const std::vector<std::string> messages = Lines(run.err);
  ASSERT_EQ(messages.size(), 20u + 1u + 20u + 1u) << run.err;
  EXPECT_EQ(messages[0], "quorvex-scan: Tiefensuche: '" + storm + " \u203a a.zip \u203a geheim0.txt' ist verschlüsselt "
                         "und wird übergangen.");
  EXPECT_EQ(messages[19], "quorvex-scan: Tiefensuche: '" + storm + " \u203a a.zip \u203a geheim19.txt' ist verschlüsselt "
                          "und wird übergangen.");
  EXPECT_EQ(messages[20], "quorvex-scan: Tiefensuche: Zu '" + storm + "' gibt es 100 weitere Hinweise; sie werden nicht "
                          "einzeln gezeigt.");
  // The count starts afresh with the next file.
  EXPECT_EQ(messages[21], "quorvex-scan: Tiefensuche: '" + after + " \u203a b.zip \u203a geheim0.txt' ist verschlüsselt "
                          "und wird übergangen.");
  EXPECT_EQ(messages[41], "quorvex-scan: Tiefensuche: Zu '" + after + "' gibt es 20 weitere Hinweise; sie werden nicht "
                          "einzeln gezeigt.");
}

// A zip whose member is stored as it is: the raw bytes hold the member's name glued to its
// text. Decoded whole, the zip stands in for its raw bytes: its members, their names and its
// comment are texts of their own. Cut short, it falls back to its raw bytes too.
TEST(DeepCommand, AContainerReadWholeInventsNothingAndOneCutShortLosesNothing) {
  const TempDir temp;
  const std::string zip =
      HandMadeZip({{"liste.txt", "kontakt@firma.de\n"}, {"an name@firma.de", ""}}, false, "Fragen an info@firma.de");
  const std::string path = temp.WriteFile("paket.zip", zip);
  EXPECT_EQ(RunQuorvexScan({path}).out, "liste.txtkontakt@firma.de\ninfo@firma.de\n") << "the plain scan as ever";
  const CommandRun deep = RunQuorvexScan({"--deep", "--with-source", "--sort", path});
  EXPECT_EQ(deep.exitCode, 0) << deep.err;
  EXPECT_EQ(deep.out, "info@firma.de\t" + path + "\nkontakt@firma.de\t" + path + "\tliste.txt\nname@firma.de\t" +
                          path + "\tan name@firma.de\n");
  EXPECT_EQ(deep.err, "");

  const std::string cut = temp.WriteFile("gekuerzt.zip", zip.substr(0, zip.find("an name@firma.de") + 4));
  const CommandRun broken = RunQuorvexScan({"--deep", "--sort", cut});
  EXPECT_EQ(broken.out, "kontakt@firma.de\nliste.txtkontakt@firma.de\n") << broken.err;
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
