// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Deep search on the whole road, from a dropped folder to the host: what containers hold is
// found only when it is asked for, tagged with the member it was found in, in the same order
// for any number of jobs; hostile files end within their limits and the files after them are
// scanned.
#include <archive.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compound_builder.h"
#include "deep_test_support.h"
#include "extraction/intake.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using deep::testing::Compress;
using deep::testing::SourceHost;
using deep::testing::MakeArchive;
using deep::testing::MakeDocx;
using deep::testing::MakeZip;
using deep::testing::Member;

SourceHost TakeIn(const std::vector<std::string>& paths, bool deep, unsigned jobs) {
  IntakeSettings settings;
  settings.jobs = jobs;
  settings.reading.deep = deep;
  SourceHost host;
  Intake intake(settings);
  EXPECT_EQ(intake.TakeIn(paths, host), IntakeOutcome::Completed);
  return host;
}

bool Holds(const std::vector<std::string>& found, const std::string& line) {
  return std::find(found.begin(), found.end(), line) != found.end();
}

TEST(DeepIntake, FindsWhatContainersHoldOnlyWhenAskedAndNamesTheMember) {
  const testing::TempDir temp;
  const std::string docx = MakeDocx(
      "<w:document><w:body><w:p><w:r><w:t>Bitte an max</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
      "<w:t>.mustermann@firma.de</w:t></w:r></w:p><w:p><w:r><w:t>schreiben</w:t></w:r></w:p></w:body></w:document>");
  const std::string zip = temp.WriteFile("D/paket.zip", MakeZip({Member{"ordner/brief.docx", docx}}));
  const std::string mail = temp.WriteFile(
      "D/rundbrief.eml",
      "From: Anna <anna.absender@beispiel.de>\r\nTo: team@beispiel.de\r\nSubject: Test\r\n"
      "Date: Mon, 1 Jun 2026 10:00:00 +0200\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "Schreib an qp.so=\r\nft@firma.de bitte\r\n");
  const std::string page = temp.WriteFile("D/seite.html", "<a href=\"mailto:info%40laden.de\">info&#64;laden.de</a>");
  const std::vector<std::string> paths{temp / "D"};

  const SourceHost plain = TakeIn(paths, false, 1);
  EXPECT_TRUE(Holds(plain.found, "ft@firma.de | " + mail + " | ")) << "the raw scan cuts the address";
  for (const std::string& line : plain.found) {
    EXPECT_EQ(line.find("mustermann"), std::string::npos) << line;
    EXPECT_EQ(line.find("info@laden.de"), std::string::npos) << line;
  }

  const SourceHost deep = TakeIn(paths, true, 1);
  EXPECT_TRUE(Holds(deep.found, "max.mustermann@firma.de | " + zip + " | ordner/brief.docx \u203a word/document.xml"));
  EXPECT_TRUE(Holds(deep.found, "qp.soft@firma.de | " + mail + " | "));
  EXPECT_TRUE(Holds(deep.found, "anna.absender@beispiel.de | " + mail + " | "));
  EXPECT_TRUE(Holds(deep.found, "info@laden.de | " + page + " | "));
  EXPECT_FALSE(Holds(deep.found, "ft@firma.de | " + mail + " | ")) << "a decoded mail replaces its raw bytes";
  EXPECT_TRUE(deep.notices.empty());

  for (const unsigned jobs : {2u, 3u}) {
    const SourceHost parallel = TakeIn(paths, true, jobs);
    EXPECT_EQ(parallel.found, deep.found) << jobs << " jobs";
  }
}

// Under deep search a compound file's streams replace its raw bytes, in which sector seams and
// record headers cut addresses into invented ones.
TEST(DeepIntake, CompoundFilesGiveTheirWholeAddressesAndNoneCutAtASeam) {
  const testing::TempDir temp;
  const std::string msg = temp.WriteFile("C/brief.msg", deep::testing::SeamMessage());
  const std::string xls = temp.WriteFile("C/kontakte.xls", deep::testing::SplitStringWorkbook());
  const SourceHost deep = TakeIn({temp / "C"}, true, 1);
  EXPECT_EQ(deep.found, (std::vector<std::string>{"nitingajale@hotmail.com | " + msg + " | ",
                                                  "mail@peterjul.dk | " + xls + " | "}));
  EXPECT_TRUE(deep.notices.empty());
}

// A newsletter's links, written as character references and "%" escapes: deep search reads the
// whole address, and nothing of the escape before it.
TEST(DeepIntake, EncodedLinksGiveTheirWholeAddresses) {
  const testing::TempDir temp;
  std::string entities;
  for (const char c : std::string("mailto:feedback@lockergnome.com")) entities += "&#" + std::to_string(int{c}) + ";";
  const std::string page = temp.WriteFile(
      "H/brief.html", "<a href=\"" + entities + "\">Feedback</a>\n<a href=\"mailto:Hans%20Meier%20%3Chans.meier@firma.de%3E\">"
                      "Hans</a>\n<a href='https://x.de/abo?email=max%2Emuster%40firma%2Ede&amp;id=1'>Abo</a>\n");
  const SourceHost deep = TakeIn({temp / "H"}, true, 1);
  EXPECT_EQ(deep.found, (std::vector<std::string>{"feedback@lockergnome.com | " + page + " | ",
                                                  "hans.meier@firma.de | " + page + " | ",
                                                  "max.muster@firma.de | " + page + " | "}));
}

// A mailbox bigger than what is read whole, with body lines that begin with "From " as many
// mail programs leave them: deep search finds every address a plain scan finds, and the
// decoded ones besides, for any number of jobs.
TEST(DeepIntake, ABigMailboxFindsAtLeastWhatThePlainScanFinds) {
  const testing::TempDir temp;
  std::string mbox;
  for (int i = 0; i < 600; ++i) {
    const std::string n = std::to_string(i);
    mbox += "From absender" + n + "@firma.de Mon Jan  1 10:00:00 2024\n"
            "From: kopf" + n + "@firma.de\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n"
            "Date: Mon, 1 Jan 2024 10:00:00 +0100\nContent-Transfer-Encoding: quoted-printable\n\n"
            "From the office of nummer" + n + "@firma.de:\n" + std::string(2000, 'x') +
            "\nBitte an qp" + n + ".so=\nft@firma.de\n\n";
  }
  ASSERT_GT(mbox.size(), std::size_t{1} << 20);
  const std::string path = temp.WriteFile("postfach.mbox", mbox);

  const SourceHost plain = TakeIn({path}, false, 1);
  const SourceHost deep = TakeIn({path}, true, 1);
  std::vector<std::string> lost;
  for (const std::string& line : plain.found) {
    // The raw scan cuts the quoted-printable addresses at the soft line break: "ft@firma.de".
    if (line.rfind("ft@firma.de |", 0) != 0 && !Holds(deep.found, line)) lost.push_back(line);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " lost, the first: " << lost.front();
  for (const char* address : {"qp599.soft@firma.de", "nummer599@firma.de", "absender599@firma.de"}) {
    EXPECT_TRUE(Holds(deep.found, address + std::string(" | ") + path + " | ")) << address;
  }
  EXPECT_EQ(TakeIn({path}, true, 2).found, deep.found);
}

// The addresses of one file, without where they were found.
std::set<std::string> AddressesOf(const std::string& path, bool deep) {
  std::set<std::string> addresses;
  for (const std::string& line : TakeIn({path}, deep, 1).found) addresses.insert(line.substr(0, line.find(" | ")));
  return addresses;
}

// The trees the benchmarks time (mails of a maildir store, the mixed tree, containers), small:
// in no file does deep search find less than the plain scan. The plain scan's only extras are
// the pieces of an address that a quoted-printable soft line break or a base64 line cuts out
// of it, which deep search reads whole: "hler@firma.de" of "koehler@firma.de".
TEST(DeepIntake, OnTheBenchTreesNoFileGivesLessThanThePlainScan) {
  const testing::TempDir temp;
  const std::vector<std::string> shapes = {"--small-mails --files 300", "--files 300 --size-mb 3", "--containers --files 60"};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const std::string& shape = shapes[i];
    const std::string tree = temp / ("baum" + std::to_string(i));
    const std::string command =
        "python3 '" QUORVEX_SOURCE_DIR "/bench/make-corpus' " + shape + " --seed 3 '" + tree + "' > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      const std::set<std::string> deep = AddressesOf(entry.path(), true);
      for (const std::string& address : AddressesOf(entry.path(), false)) {
        if (deep.contains(address)) continue;
        const bool piece = std::any_of(deep.begin(), deep.end(), [&address](const std::string& whole) {
          return whole.find(address.substr(0, address.size() - 1)) != std::string::npos ||
                 whole.ends_with(address);
        });
        EXPECT_TRUE(piece) << address << " only without deep search, in " << entry.path();
      }
    }
    EXPECT_GT(files, 50u) << shape;
  }
}

// A bomb, an encrypted and a broken archive each end with a notice naming the file; the plain
// file behind each is scanned; nothing takes long or much memory.
TEST(DeepIntake, HostileFilesEndWithANoticeAndTheFilesAfterThemAreScanned) {
  const testing::TempDir temp;
  // 64 MiB of zeros, compressed: far past the compression ratio allowed.
  std::string zeros(std::size_t{1} << 20, '\0');
  std::string bomb;
  {
    std::string big;
    big.reserve(std::size_t{64} << 20);
    for (int i = 0; i < 64; ++i) big += zeros;
    bomb = Compress(ARCHIVE_FILTER_GZIP, big);
  }
  std::vector<std::string> paths;
  paths.push_back(temp.WriteFile("1-bombe.gz", bomb));
  paths.push_back(temp.WriteFile("2-danach.txt", "nach.der.bombe@beispiel.de"));
  paths.push_back(temp.WriteFile(
      "3-geheim.zip", MakeArchive({ARCHIVE_FORMAT_ZIP, 0, "zip:encryption=zipcrypt", "kennwort"},
                                  {Member{"innen.txt", "geheim@beispiel.de"}})));
  paths.push_back(temp.WriteFile("4-danach.txt", "nach.dem.geheimnis@beispiel.de"));
  const std::string whole = MakeZip({Member{"a.txt", std::string(5000, 'x') + " kaputt@beispiel.de"}});
  paths.push_back(temp.WriteFile("5-kaputt.zip", whole.substr(0, whole.size() / 2)));
  paths.push_back(temp.WriteFile("6-danach.txt", "nach.dem.bruch@beispiel.de"));

  const auto started = std::chrono::steady_clock::now();
  const SourceHost host = TakeIn(paths, true, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(2));
  for (const std::string& line : {"nach.der.bombe@beispiel.de | " + paths[1] + " | ",
                                  "nach.dem.geheimnis@beispiel.de | " + paths[3] + " | ",
                                  "nach.dem.bruch@beispiel.de | " + paths[5] + " | "}) {
    EXPECT_TRUE(Holds(host.found, line)) << line;
  }
  EXPECT_FALSE(Holds(host.found, "geheim@beispiel.de | " + paths[2] + " | innen.txt"));
  ASSERT_GE(host.notices.size(), 3u);
  const auto noticeAbout = [&host](const std::string& path, const std::string& words) {
    for (const std::string& notice : host.notices) {
      if (notice.find("'" + path) != std::string::npos && notice.find(words) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(noticeAbout(paths[0], "beim Entpacken"));
  EXPECT_TRUE(noticeAbout(paths[2], "verschlüsselt"));
  EXPECT_TRUE(noticeAbout(paths[4], "beschädigt"));
}

}  // namespace
}  // namespace quorvex
