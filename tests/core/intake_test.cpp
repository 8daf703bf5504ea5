// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "recording_host.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::TempDir;

// Records everything the intake hands the window; reads go to the real files unless a path
// is told to fail.
class FakeHost : public IntakeHost {
 public:
  testing::FaultyFiles files;
  std::vector<std::string> stopMessages;
  std::vector<std::string> statuses;
  std::vector<std::string> addresses;
  std::vector<WalkProblem> problems;
  std::vector<std::vector<std::string>> collected;
  std::vector<std::size_t> passedOver;  // per walked folder
  std::vector<std::string> packed;
  std::vector<std::size_t> readsBeforeCollected;
  ReadFailureAnswer answer = ReadFailureAnswer::Skip;
  std::size_t acceptAddresses = SIZE_MAX;  // the host says stop after this many
  std::size_t stopAfterReads = SIZE_MAX;   // KeepGoing turns false after this many reads

  std::vector<std::string> Reads() const { return files.Calls(); }
  void FailReads(const std::string& path, int errorNumber) { files.FailTimes(path, 1000, errorNumber); }
  IntakeSettings Settings() {
    IntakeSettings settings;
    settings.reading.opener = &files;
    return settings;
  }

  bool Take(const IntakeEvent& event) override {
    return std::visit(Overloaded{
                          [this](const StatusEvent& status) {
                            statuses.emplace_back(status.text);
                            return true;
                          },
                          [this](const RefusedEvent& refused) {
                            stopMessages.emplace_back(refused.text);
                            return true;
                          },
                          [this](const WalkProblemEvent& walk) {
                            problems.push_back(walk.problem);
                            return true;
                          },
                          [this](const WalkedEvent& walked) {
                            collected.push_back(walked.files);
                            passedOver.push_back(walked.passedOver);
                            readsBeforeCollected.push_back(Reads().size());
                            return true;
                          },
                          [this](const FoundEvent& found) {
                            for (std::size_t i = 0; i < found.addresses.Size(); ++i) {
                              addresses.emplace_back(found.addresses.At(i));
                              if (addresses.size() >= acceptAddresses) return false;
                            }
                            return true;
                          },
                          [this](const PackedEvent& packed) {
                            this->packed.emplace_back(packed.path);
                            return true;
                          },
                          [](const NoticeEvent&) { return true; },
                          [](const BlockedEvent&) { return true; },
                      },
                      event);
  }
  ReadFailureAnswer AskReadFailure(const ReadFailure&) override { return answer; }
  bool KeepGoing() override { return Reads().size() < stopAfterReads; }
};

// Every file holds one address named after it, so the order of the addresses shows the
// order of the scans as well.
std::string WriteMailFile(const TempDir& temp, const std::string& relative, const std::string& user) {
  return temp.WriteFile(relative, "From: " + user + "@example.com\n");
}

std::vector<std::string> WalkOf(const std::string& folder) {
  std::vector<std::string> files;
  CollectFiles(folder, true, files);
  return files;
}

const std::string kSearching = "Suche nach Dateien läuft ...";

TEST(Intake, FileThenFolderScansTheFileFirstThenTheTreeInWalkOrder) {
  const TempDir temp;
  const std::string single = WriteMailFile(temp, "single.txt", "single");
  WriteMailFile(temp, "D/b.txt", "bb");
  WriteMailFile(temp, "D/Sub1/c.txt", "cc");
  WriteMailFile(temp, "D/Sub2/Sub3/e.txt", "ee");
  WriteMailFile(temp, "D/.profile", "hidden");

  const std::vector<std::string> walk = WalkOf(temp / "D");
  std::vector<std::string> expected{single};
  expected.insert(expected.end(), walk.begin(), walk.end());

  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({single, temp / "D"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.Reads(), expected);
  // The host is told the folder's files before the first of them is read.
  EXPECT_EQ(host.collected, (std::vector<std::vector<std::string>>{walk}));
  EXPECT_EQ(host.readsBeforeCollected, (std::vector<std::size_t>{1}));
  EXPECT_EQ(host.addresses.size(), 4u);
  EXPECT_EQ(host.addresses.front(), "single@example.com");
  EXPECT_TRUE(host.stopMessages.empty());
  // The search text comes before each dropped path, the scanner's text once per file.
  ASSERT_EQ(host.statuses.size(), 6u);
  EXPECT_EQ(host.statuses[0], kSearching);
  EXPECT_EQ(host.statuses[1], "Single.Txt wird gefiltert ... (Datei 1)");
  EXPECT_EQ(host.statuses[2], kSearching);
  EXPECT_EQ(intake.ScannedFileCount(), 4);
}

TEST(Intake, FolderDroppedBeforeAFileIsScannedFirst) {
  const TempDir temp;
  const std::string inFolder = WriteMailFile(temp, "D/inner.txt", "inner");
  const std::string single = WriteMailFile(temp, "single.txt", "single");
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "D", single}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.Reads(), (std::vector<std::string>{inFolder, single}));
}

TEST(Intake, RefusedPathsGetTheirMessageAndTheIntakeGoesOn) {
  const TempDir temp;
  const std::string questionFile = WriteMailFile(temp, "a?b.txt", "question");
  const std::string questionFolder = temp.MakeFolder("q?dir");
  WriteMailFile(temp, "q?dir/inside.txt", "inside");
  const std::string missing = temp / "alt.txt";
  const std::string missingWithQuestion = temp / "weg?.txt";
  const std::string good = WriteMailFile(temp, "good.txt", "good");

  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {missing, "Auf die Datei '" + missing + "'\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt."},
      {questionFile, "Der Verzeichnisname '" + questionFile +
                         "'\renthält ungültige Zeichen und wird daher nicht berücksichtigt."},
      {questionFolder, "Der Verzeichnisname '" + questionFolder +
                           "'\renthält ungültige Zeichen und wird daher nicht berücksichtigt."},
      // The attributes are read first: a path that does not exist is unreadable, "?" or not.
      {missingWithQuestion, PathUnreadableMessage(missingWithQuestion)},
  };
  for (const auto& c : cases) {
    FakeHost host;
    Intake intake(host.Settings());
    EXPECT_EQ(intake.TakeIn({c.path, good}, host), IntakeOutcome::Completed) << c.path;
    EXPECT_EQ(host.stopMessages, (std::vector<std::string>{c.message}));
    EXPECT_EQ(host.Reads(), (std::vector<std::string>{good})) << c.path;
    EXPECT_EQ(host.statuses.front(), kSearching);
  }
}

TEST(Intake, CancelledReadFailureEndsTheIntakeAtOnce) {
  const TempDir temp;
  const std::string first = WriteMailFile(temp, "D/first.txt", "first");
  const std::string later = WriteMailFile(temp, "later.txt", "later");
  FakeHost host;
  host.FailReads(first, EIO);
  host.answer = ReadFailureAnswer::Cancel;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "D", later}, host), IntakeOutcome::Cancelled);
  EXPECT_EQ(host.Reads(), (std::vector<std::string>{first}));
}

TEST(Intake, SkippedReadFailureGoesOnWithTheNextFile) {
  const TempDir temp;
  const std::string broken = WriteMailFile(temp, "broken.txt", "broken");
  const std::string next = WriteMailFile(temp, "next.txt", "next");
  FakeHost host;
  host.FailReads(broken, EIO);
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({broken, next}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.addresses, (std::vector<std::string>{"next@example.com"}));
}

TEST(Intake, TwoFoldersAreWalkedOneAfterTheOtherEachFromAnEmptyList) {
  const TempDir temp;
  const std::string one = WriteMailFile(temp, "one/a.txt", "aa");
  const std::string two = WriteMailFile(temp, "two/b.txt", "bb");
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "one", temp / "two"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.Reads(), (std::vector<std::string>{one, two}));
  EXPECT_EQ(host.collected, (std::vector<std::vector<std::string>>{{one}, {two}}));

  // The file count goes on across drops.
  FakeHost again;
  intake.TakeIn({one}, again);  // read through the first host's files: nothing fails there
  EXPECT_EQ(again.statuses.back(), "A.Txt wird gefiltert ... (Datei 3)");
}

TEST(Intake, SinkThatHasEnoughStopsTheIntake) {
  const TempDir temp;
  const std::string first = WriteMailFile(temp, "first.txt", "first");
  const std::string second = WriteMailFile(temp, "second.txt", "second");
  FakeHost host;
  host.acceptAddresses = 1;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({first, second}, host), IntakeOutcome::Stopped);
  EXPECT_EQ(host.Reads(), (std::vector<std::string>{first}));
}

TEST(Intake, StopRequestEndsTheIntakeBetweenFiles) {
  const TempDir temp;
  WriteMailFile(temp, "D/a.txt", "aa");
  WriteMailFile(temp, "D/b.txt", "bb");
  const std::string later = WriteMailFile(temp, "later.txt", "later");
  FakeHost host;
  host.stopAfterReads = 1;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "D", later}, host), IntakeOutcome::Stopped);
  EXPECT_EQ(host.Reads().size(), 1u);
}

TEST(Intake, WalkProblemsReachTheHostAndTheRestIsScanned) {
  const TempDir temp;
  const std::string kept = WriteMailFile(temp, "D/kept.txt", "kept");
  std::filesystem::create_symlink(temp / "D/nowhere", temp / "D/broken");
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "D"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.Reads(), (std::vector<std::string>{kept}));
  ASSERT_EQ(host.problems.size(), 1u);
  EXPECT_EQ(host.problems[0].kind, WalkProblemKind::EntryUnreadable);
  EXPECT_EQ(host.problems[0].path, temp / "D/broken");
}

TEST(Intake, EmptyFolderAndEmptyDropScanNothing) {
  const TempDir temp;
  temp.MakeFolder("empty/only/subfolders");
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({temp / "empty"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(intake.TakeIn({}, host), IntakeOutcome::Completed);
  EXPECT_TRUE(host.Reads().empty());
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kSearching}));
}

// The walk's names passed over are counted per dropped folder, with a hidden folder counted
// once (not what it holds) and a folder's own "." and ".." never: the window tells the user.
TEST(Intake, EntriesPassedOverForTheirNamesAreCountedPerFolder) {
  const TempDir temp;
  WriteMailFile(temp, "D/kept.txt", "kept");
  WriteMailFile(temp, "D/.profile", "hidden");
  WriteMailFile(temp, "D/.cache/a.txt", "a");
  WriteMailFile(temp, "D/.cache/b.txt", "b");
  WriteMailFile(temp, "D/Sub/x?y.txt", "question");
  WriteMailFile(temp, "D/Sub/.hidden", "hidden2");
  WriteMailFile(temp, "E/plain.txt", "plain");
  for (unsigned jobs : {1u, 3u}) {
    FakeHost host;
    IntakeSettings settings = host.Settings();
    settings.jobs = jobs;
    Intake intake(settings);
    EXPECT_EQ(intake.TakeIn({temp / "D", temp / "E"}, host), IntakeOutcome::Completed) << jobs;
    EXPECT_EQ(host.passedOver, (std::vector<std::size_t>{4, 0})) << jobs;
    EXPECT_EQ(host.addresses.size(), 2u) << jobs;
  }
}

// Without deep search, the files it would have decoded are named to the host, judged from
// their first bytes: containers and compressed files, PDFs and mails with encoded parts; not
// a plain mail, plain text or UTF-16 text. A file read in windows is judged the same way.
TEST(Intake, FilesDeepSearchWouldDecodeAreNamedWhenAskedFor) {
  const TempDir temp;
  using namespace std::string_literals;
  const std::string zip = temp.WriteFile("D/a.zip", "PK\x03\x04"s + std::string(40, 'x') + " zip@example.com");
  const std::string pdf = temp.WriteFile("D/b.pdf", "%PDF-1.4\n1 0 obj pdf@example.com");
  const std::string gzip = temp.WriteFile("D/c.gz", "\x1f\x8b\x08\x00 gz@example.com"s);
  const std::string encodedMail = temp.WriteFile(
      "D/d.eml",
      "From: a@example.com\nTo: b@example.com\nSubject: Hallo\nContent-Transfer-Encoding: base64\n\naGFsbG8=\n");
  temp.WriteFile("D/e.eml", "From: c@example.com\nTo: d@example.com\nSubject: Hallo\n\nnur Text\n");
  temp.WriteFile("D/f.txt", "plain@example.com\n");
  temp.WriteFile("D/g.txt", "\xff\xfeu\0@\0x\0.\0d\0e\0"s);
  const std::string bigZip = temp.WriteFile("D/h.zip", "PK\x03\x04"s + std::string(5000, 'y') + " big@example.com");
  temp.WriteFile("D/i.txt", std::string(5000, 'z') + " bigplain@example.com");
  const std::vector<std::string> expected{zip, pdf, gzip, encodedMail, bigZip};
  struct Case {
    bool notePacked;
    bool deep;
    unsigned jobs;
    bool named;
  };
  for (const Case c : {Case{true, false, 1, true}, Case{true, false, 3, true}, Case{false, false, 1, false},
                       Case{true, true, 1, false}}) {
    FakeHost host;
    IntakeSettings settings = host.Settings();
    settings.jobs = c.jobs;
    settings.reading.notePacked = c.notePacked;
    settings.reading.deep = c.deep;
    settings.reading.wholeUpTo = 1024;  // h.zip and i.txt are read in windows
    settings.reading.windowSize = 512;
    Intake intake(settings);
    EXPECT_EQ(intake.TakeIn({temp / "D"}, host), IntakeOutcome::Completed);
    std::vector<std::string> packed = host.packed;
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(packed, c.named ? expected : std::vector<std::string>{})
        << c.notePacked << c.deep << c.jobs;
    if (!c.deep) {
      EXPECT_EQ(host.addresses.size(), 6u);  // the hint changes nothing found
    }
  }
}

}  // namespace
}  // namespace quorvex
