// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/scanner.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using Events = std::vector<std::string>;

// Records every call in one log, so a test sees what happened and in which order.
class FakeHost : public ScanHost {
 public:
  std::map<std::string, std::string> files;
  int failingReads = 0;                     // this many reads fail before one succeeds
  std::deque<ReadFailureAnswer> answers;    // given to the read-failure questions in turn
  FilterSettings filters;
  std::size_t takeLimit = SIZE_MAX;         // Take says stop once this many were taken

  Events events;
  std::vector<int> errorNumbersOnEntry;
  std::vector<std::string> questionTexts;
  std::size_t taken = 0;

  std::string ReadFile(const std::string& path, int& errorNumber) override {
    events.push_back("read " + path);
    errorNumbersOnEntry.push_back(errorNumber);
    if (failingReads > 0) {
      --failingReads;
      errorNumber = EACCES;
      return "ab@cd.de";  // whatever a failed read leaves must not be scanned
    }
    return files.at(path);
  }
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override {
    events.push_back("ask " + path);
    questionTexts.push_back(message);
    const ReadFailureAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  FilterSettings FetchFilters() override {
    events.push_back("filters");
    return filters;
  }
  void ShowStatus(const std::string& text) override { events.push_back("status " + text); }
  bool Take(std::string_view address) override {
    events.push_back("take " + std::string(address));
    return ++taken < takeLimit;
  }
};

TEST(ScanFile, ScansAFileWithAtSigns) {
  FakeHost host;
  host.files["/daten/kunden-liste.txt"] = "Kontakt: Anna@Beispiel.DE, bb@cc.com";
  FileScanner scanner;
  EXPECT_EQ(scanner.ScanFile("/daten/kunden-liste.txt", host), ScanFileOutcome::Scanned);
  EXPECT_EQ(host.events, (Events{"read /daten/kunden-liste.txt", "filters",
                                 "status Kunden-Liste.Txt wird gefiltert ... (Datei 1)",
                                 "take anna@beispiel.de", "take bb@cc.com"}));
  EXPECT_EQ(scanner.ScannedFileCount(), 1);
}

TEST(ScanFile, RetryReadsAgainWithAClearedErrorNumber) {
  FakeHost host;
  host.files["/x/a.txt"] = "aa@bb.de";
  host.failingReads = 2;
  host.answers = {ReadFailureAnswer::Retry, ReadFailureAnswer::Retry};
  FileScanner scanner;
  EXPECT_EQ(scanner.ScanFile("/x/a.txt", host), ScanFileOutcome::Scanned);
  EXPECT_EQ(host.events, (Events{"read /x/a.txt", "ask /x/a.txt", "read /x/a.txt", "ask /x/a.txt",
                                 "read /x/a.txt", "filters", "status A.Txt wird gefiltert ... (Datei 1)",
                                 "take aa@bb.de"}));
  EXPECT_EQ(host.errorNumbersOnEntry, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(host.questionTexts, (std::vector<std::string>(2, ReadFailureMessage("/x/a.txt"))));
}

TEST(ScanFile, SkipAndCancelLeaveEverythingUntouched) {
  struct Case {
    ReadFailureAnswer lastAnswer;
    ScanFileOutcome outcome;
  };
  for (const Case c : {Case{ReadFailureAnswer::Skip, ScanFileOutcome::Skipped},
                       Case{ReadFailureAnswer::Cancel, ScanFileOutcome::Cancelled}}) {
    FakeHost host;
    host.files["/x/a.txt"] = "aa@bb.de";
    host.files["/x/b.txt"] = "cc@dd.de";
    host.failingReads = 5;
    host.answers = {ReadFailureAnswer::Retry, c.lastAnswer};
    FileScanner scanner;
    EXPECT_EQ(scanner.ScanFile("/x/a.txt", host), c.outcome);
    EXPECT_EQ(host.events, (Events{"read /x/a.txt", "ask /x/a.txt", "read /x/a.txt", "ask /x/a.txt"}));
    EXPECT_EQ(scanner.ScannedFileCount(), 0);

    // The next file is still the first one counted.
    host.failingReads = 0;
    host.events.clear();
    EXPECT_EQ(scanner.ScanFile("/x/b.txt", host), ScanFileOutcome::Scanned);
    EXPECT_EQ(host.events.at(2), "status B.Txt wird gefiltert ... (Datei 1)");
  }
}

TEST(ScanFile, FileWithoutAtSignTouchesNothing) {
  using namespace std::string_literals;
  for (const std::string& content : {""s, "kein Zeichen hier"s, "ab\0cd"s, "\xff\xfe"s}) {
    FakeHost host;
    host.files["/x/leer.txt"] = content;
    FileScanner scanner;
    EXPECT_EQ(scanner.ScanFile("/x/leer.txt", host), ScanFileOutcome::NoAtSign);
    EXPECT_EQ(host.events, (Events{"read /x/leer.txt"}));  // no filters, no status
    EXPECT_EQ(scanner.ScannedFileCount(), 0);
  }
}

TEST(ScanFile, CountsFilesAcrossCallsAndFetchesFiltersOncePerFile) {
  FakeHost host;
  host.files["/a/eins.txt"] = "aa@bb.de xx@yy.com";
  host.files["/a/zwei.txt"] = "nichts";
  host.files["/b/drei.txt"] = "@";
  host.files["/b/vier.txt"] = "cc@dd.de zz@yy.com";
  host.filters = FilterSettings{MakeFilterEntry(".de", true), {}};
  FileScanner scanner;
  // A later drop goes on with the same scanner: the count never restarts.
  for (const char* path : {"/a/eins.txt", "/a/zwei.txt", "/b/drei.txt", "/b/vier.txt"}) {
    scanner.ScanFile(path, host);
  }
  EXPECT_EQ(host.events,
            (Events{"read /a/eins.txt", "filters", "status Eins.Txt wird gefiltert ... (Datei 1)",
                    "take aa@bb.de", "read /a/zwei.txt", "read /b/drei.txt", "filters",
                    "status Drei.Txt wird gefiltert ... (Datei 2)", "read /b/vier.txt", "filters",
                    "status Vier.Txt wird gefiltert ... (Datei 3)", "take cc@dd.de"}));
  EXPECT_EQ(scanner.ScannedFileCount(), 3);
}

TEST(ScanFile, StopsWhenTheSinkSaysSo) {
  FakeHost host;
  host.files["/x/a.txt"] = "aa@bb.de cc@dd.de";
  host.takeLimit = 1;
  FileScanner scanner;
  EXPECT_EQ(scanner.ScanFile("/x/a.txt", host), ScanFileOutcome::Stopped);
  EXPECT_EQ(host.events.back(), "take aa@bb.de");
}

// With the default reader: a real file is scanned; a vanished one reads as empty, no question.
class ReadingHost : public ScanHost {
 public:
  ReadFailureAnswer AskReadFailure(const std::string&, const std::string&) override {
    ++questions;
    return ReadFailureAnswer::Skip;
  }
  FilterSettings FetchFilters() override { return {}; }
  void ShowStatus(const std::string& text) override { status = text; }
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return true;
  }
  int questions = 0;
  std::string status;
  std::vector<std::string> addresses;
};

TEST(ScanFile, ReadsRealFilesThroughTheDefaultReader) {
  testing::TempDir dir;
  const std::string path = dir.WriteFile("Post/adressen.bin", std::string("x\0AB@CD.de\0", 11));
  ReadingHost host;
  FileScanner scanner;
  EXPECT_EQ(scanner.ScanFile(path, host), ScanFileOutcome::Scanned);
  EXPECT_EQ(host.addresses, (std::vector<std::string>{"ab@cd.de"}));
  EXPECT_EQ(host.status, "Adressen.Bin wird gefiltert ... (Datei 1)");

  EXPECT_EQ(scanner.ScanFile(dir / "weg.txt", host), ScanFileOutcome::NoAtSign);
  EXPECT_EQ(host.questions, 0);
}

TEST(FilteringStatusText, NamesTheFileTitleCased) {
  struct Case {
    std::string_view path;
    std::int32_t number;
    std::string_view status;
  };
  const Case cases[] = {
      {"/home/anna/kunden-liste.txt", 3, "Kunden-Liste.Txt wird gefiltert ... (Datei 3)"},
      {"kunden-liste.txt", 1, "Kunden-Liste.Txt wird gefiltert ... (Datei 1)"},
      {"/x/MEIN_ADRESSBUCH.TXT", 2147483647, "Mein_Adressbuch.Txt wird gefiltert ... (Datei 2147483647)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilteringStatusText(c.path, c.number), c.status) << c.path;
}

TEST(ReadFailureMessage, FillsInThePathUnchanged) {
  // The path may itself hold what looks like an escape or a placeholder.
  EXPECT_EQ(ReadFailureMessage("/daten/a\\nb %2.txt"),
            "Die Datei /daten/a\\nb %2.txt konnte nicht eingelesen werden. Ggf. ist sie zurzeit von "
            "einer anderen Applikation geöffnet.\r\rDrücken Sie 'Ja', um den Zugriff zu wiederholen."
            "\rWählen Sie 'Nein', um die Datei auszulassen und fortzufahen.Mit Abbrechen beenden Sie "
            "Quorvex.");
}

}  // namespace
}  // namespace quorvex
