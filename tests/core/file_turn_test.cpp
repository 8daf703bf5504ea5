// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// One file at its turn, seen through the whole road: read, asked about, counted, shown,
// filtered and handed on, in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/intake.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using Events = std::vector<std::string>;

// Records every call in one log, so a test sees what happened and in which order. Reads go to
// the real files; the first failingReads of them fail.
class FakeHost : public IntakeHost, public FileOpener {
 public:
  mutable int failingReads = 0;           // this many reads fail before one succeeds
  std::deque<ReadFailureAnswer> answers;  // given to the read-failure questions in turn
  FilterSettings filters;
  std::size_t takeLimit = SIZE_MAX;       // the host says stop once this many were taken
  std::function<void()> onWalked;         // a dropped folder has been walked

  mutable Events events;
  mutable std::vector<int> errorNumbersOnEntry;
  std::vector<std::string> questionTexts;
  std::size_t taken = 0;

  IntakeSettings Settings() {
    IntakeSettings settings;
    settings.reading.opener = this;
    settings.turn.filters = [this] {
      events.push_back("filters");
      return filters;
    };
    return settings;
  }

  ReadableFile Open(const std::string& path, Opening how, FolderCache& folders,
                    int& errorNumber) const override {
    events.push_back("read " + path);
    errorNumbersOnEntry.push_back(errorNumber);
    if (failingReads > 0) {
      --failingReads;
      errorNumber = EACCES;
      return {};
    }
    return FileOpener::Open(path, how, folders, errorNumber);
  }
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override {
    events.push_back("ask " + failure.path);
    questionTexts.push_back(ReadFailureMessage(failure.path));
    const ReadFailureAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool Take(const IntakeEvent& event) override {
    if (std::holds_alternative<WalkedEvent>(event) && onWalked) onWalked();
    if (const auto* status = std::get_if<StatusEvent>(&event);
        status != nullptr && status->text.find(" wird gefiltert") != std::string_view::npos) {
      events.push_back("status " + std::string(status->text));
    }
    const auto* found = std::get_if<FoundEvent>(&event);
    if (found == nullptr) return true;
    for (std::size_t i = 0; i < found->addresses.Size(); ++i) {
      events.push_back("take " + std::string(found->addresses.At(i)));
      if (++taken >= takeLimit) return false;
    }
    return true;
  }
};

TEST(FileTurn, ScansAFileWithAtSigns) {
  const testing::TempDir dir;
  const std::string path = dir.WriteFile("daten/kunden-liste.txt", "Kontakt: Anna@Beispiel.DE, bb@cc.com");
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.events, (Events{"read " + path, "filters", "status Kunden-Liste.Txt wird gefiltert ... (Datei 1)",
                                 "take anna@beispiel.de", "take bb@cc.com"}));
  EXPECT_EQ(intake.ScannedFileCount(), 1);
}

TEST(FileTurn, RetryReadsAgainWithAClearedErrorNumber) {
  const testing::TempDir dir;
  const std::string path = dir.WriteFile("x/a.txt", "aa@bb.de");
  FakeHost host;
  host.failingReads = 2;
  host.answers = {ReadFailureAnswer::Retry, ReadFailureAnswer::Retry};
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.events, (Events{"read " + path, "ask " + path, "read " + path, "ask " + path, "read " + path,
                                 "filters", "status A.Txt wird gefiltert ... (Datei 1)", "take aa@bb.de"}));
  EXPECT_EQ(host.errorNumbersOnEntry, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(host.questionTexts, (std::vector<std::string>(2, ReadFailureMessage(path))));
}

TEST(FileTurn, SkipAndCancelLeaveEverythingUntouched) {
  struct Case {
    ReadFailureAnswer lastAnswer;
    IntakeOutcome outcome;
  };
  for (const Case c : {Case{ReadFailureAnswer::Skip, IntakeOutcome::Completed},
                       Case{ReadFailureAnswer::Cancel, IntakeOutcome::Cancelled}}) {
    const testing::TempDir dir;
    const std::string a = dir.WriteFile("x/a.txt", "aa@bb.de");
    const std::string b = dir.WriteFile("x/b.txt", "cc@dd.de");
    FakeHost host;
    host.failingReads = 2;
    host.answers = {ReadFailureAnswer::Retry, c.lastAnswer};
    Intake intake(host.Settings());
    EXPECT_EQ(intake.TakeIn({a}, host), c.outcome);
    EXPECT_EQ(host.events, (Events{"read " + a, "ask " + a, "read " + a, "ask " + a}));
    EXPECT_EQ(intake.ScannedFileCount(), 0);

    // The next file is still the first one counted.
    host.events.clear();
    EXPECT_EQ(intake.TakeIn({b}, host), IntakeOutcome::Completed);
    EXPECT_EQ(host.events.at(2), "status B.Txt wird gefiltert ... (Datei 1)");
  }
}

TEST(FileTurn, FileWithoutAtSignTouchesNothing) {
  using namespace std::string_literals;
  for (const std::string& content : {""s, "kein Zeichen hier"s, "ab\0cd"s, "\xff\xfe"s}) {
    const testing::TempDir dir;
    const std::string path = dir.WriteFile("x/leer.txt", content);
    FakeHost host;
    Intake intake(host.Settings());
    EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
    EXPECT_EQ(host.events, (Events{"read " + path}));  // no filters, no status
    EXPECT_EQ(intake.ScannedFileCount(), 0);
  }
}

TEST(FileTurn, CountsFilesAcrossDropsAndFetchesFiltersOncePerFile) {
  const testing::TempDir dir;
  const std::string eins = dir.WriteFile("a/eins.txt", "aa@bb.de xx@yy.com");
  const std::string zwei = dir.WriteFile("a/zwei.txt", "nichts");
  const std::string drei = dir.WriteFile("b/drei.txt", "@");
  const std::string vier = dir.WriteFile("b/vier.txt", "cc@dd.de zz@yy.com");
  FakeHost host;
  host.filters = FilterSettings{MakeFilterEntry(".de", true), {}};
  Intake intake(host.Settings());
  // A later drop goes on with the same intake: the count never restarts.
  for (const std::string& path : {eins, zwei, drei, vier}) intake.TakeIn({path}, host);
  EXPECT_EQ(host.events,
            (Events{"read " + eins, "filters", "status Eins.Txt wird gefiltert ... (Datei 1)", "take aa@bb.de",
                    "read " + zwei, "read " + drei, "filters", "status Drei.Txt wird gefiltert ... (Datei 2)",
                    "read " + vier, "filters", "status Vier.Txt wird gefiltert ... (Datei 3)", "take cc@dd.de"}));
  EXPECT_EQ(intake.ScannedFileCount(), 3);
}

TEST(FileTurn, StopsWhenTheHostSaysSo) {
  const testing::TempDir dir;
  const std::string path = dir.WriteFile("x/a.txt", "aa@bb.de cc@dd.de");
  const std::string later = dir.WriteFile("x/b.txt", "ee@ff.de");
  FakeHost host;
  host.takeLimit = 1;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({path, later}, host), IntakeOutcome::Stopped);
  EXPECT_EQ(host.events.back(), "take aa@bb.de");
}

// With the real files: a file is scanned byte for byte; a vanished one reads as empty, no
// question.
TEST(FileTurn, ReadsRealFiles) {
  const testing::TempDir dir;
  const std::string path = dir.WriteFile("Post/adressen.bin", std::string("x\0AB@CD.de\0", 11));
  FakeHost host;
  Intake intake(host.Settings());
  EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.events.back(), "take ab@cd.de");
  EXPECT_EQ(host.events.at(2), "status Adressen.Bin wird gefiltert ... (Datei 1)");

  host.events.clear();
  const std::string vanishing = dir.WriteFile("Ordner/weg.txt", "xx@yy.de");
  // Walked, then gone before it is read.
  host.onWalked = [&vanishing] { std::remove(vanishing.c_str()); };
  EXPECT_EQ(intake.TakeIn({dir / "Ordner"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.events, (Events{"read " + vanishing}));
  EXPECT_TRUE(host.questionTexts.empty());
}

// The scan hands on every address the rules accept; the filters are applied here, once, at the
// file's turn, on the folded addresses, under either rules.
TEST(FileTurn, AppliesTheFiltersToTheFoldedAddresses) {
  const std::string classic = "AB@cd.de xy@Spam.com mm@nn.de";
  struct Case {
    std::string_view what;
    AddressRules rules;
    std::string text;
    FilterSettings filters;
    Events taken;
  };
  const Case cases[] = {
      {"none", AddressRules::Classic, classic, {}, {"take ab@cd.de", "take xy@spam.com", "take mm@nn.de"}},
      {"must contain .de", AddressRules::Classic, classic, {MakeFilterEntry(" .DE ", true), {}},
       {"take ab@cd.de", "take mm@nn.de"}},
      {"unchecked must-contain", AddressRules::Classic, classic, {MakeFilterEntry(".de", false), {}},
       {"take ab@cd.de", "take xy@spam.com", "take mm@nn.de"}},
      {"must not contain spam", AddressRules::Classic, classic, {{}, MakeFilterEntry("SPAM", true)},
       {"take ab@cd.de", "take mm@nn.de"}},
      {"same fragment in both", AddressRules::Classic, classic,
       {MakeFilterEntry("de", true), MakeFilterEntry("de", true)}, {}},
      {"fragment with an at sign", AddressRules::Classic, classic, {MakeFilterEntry("y@s", true), {}},
       {"take xy@spam.com"}},
      {"capitals beyond ASCII under today's rules", AddressRules::Today, "Jürgen.Müller@Firma.DE, anna@firma.de",
       {MakeFilterEntry(" MÜLLER ", true), {}}, {"take jürgen.müller@firma.de"}},
  };
  for (const Case& c : cases) {
    const testing::TempDir dir;
    const std::string path = dir.WriteFile("x/a.txt", c.text);
    FakeHost host;
    host.filters = c.filters;
    IntakeSettings settings = host.Settings();
    settings.reading.rules = c.rules;
    Intake intake(settings);
    EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed) << c.what;
    Events taken;
    std::copy_if(host.events.begin(), host.events.end(), std::back_inserter(taken),
                 [](const std::string& event) { return event.starts_with("take "); });
    EXPECT_EQ(taken, c.taken) << c.what;
    // A file whose addresses are all filtered out still counts as scanned.
    EXPECT_EQ(intake.ScannedFileCount(), 1) << c.what;
  }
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
