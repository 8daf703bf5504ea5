// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The parallel intake against the one-thread intake: everything the host is told, in the
// same order, whatever the workers do ahead; and what they do ahead stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "extraction/intake.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::FaultyFiles;
using testing::RecordingHost;
using testing::TempDir;

// The reference: one thread, every file read whole.
IntakeSettings OneByOne() {
  IntakeSettings settings;
  settings.reading.wholeUpTo = UINT64_MAX;
  return settings;
}

// Small windows and pieces, so that the big file of a tree is read in many of them and handed
// on in several pieces.
IntakeSettings Parallel(unsigned jobs, std::size_t maxFiles = 1024) {
  IntakeSettings settings;
  settings.jobs = jobs;
  settings.reading.wholeUpTo = 4000;
  settings.reading.windowSize = 7;
  settings.reading.pieceBytes = 3000;
  settings.maxFilesInFlight = maxFiles;
  return settings;
}

IntakeSettings WithFiles(unsigned jobs, const FaultyFiles& files) {
  IntakeSettings settings;
  settings.jobs = jobs;
  settings.reading.opener = &files;
  return settings;
}

struct IntakeRun {
  IntakeOutcome outcome = IntakeOutcome::Completed;
  std::vector<std::string> events;
  std::int32_t count = 0;
  ScanProgress lastProgress;
};

IntakeRun TakeIn(const IntakeSettings& settings, const std::vector<std::string>& paths, RecordingHost& host) {
  Intake intake(host.Using(settings));
  IntakeRun run;
  run.outcome = intake.TakeIn(paths, host);
  run.events = host.events;
  run.count = intake.ScannedFileCount();
  if (!host.progress.empty()) run.lastProgress = host.progress.back();
  return run;
}

// A drop with everything the intake treats differently: a refused path, a folder with
// files without "@", a hidden file, names the walk passes over, a broken link, an empty
// folder, a file big enough to be read in windows, and a file dropped twice.
struct MixedDrop {
  TempDir temp;
  std::vector<std::string> paths;

  MixedDrop() {
    const std::string single = temp.WriteFile("einzeln.txt", "Gruss an Zora@Beispiel.DE und anna@firma.com\n");
    // Enough files that the workers get some of them while the walk still runs.
    for (int i = 0; i < 700; ++i) {
      const std::string name = "D/teil" + std::to_string(i % 4) + "/datei" + std::to_string(i) + ".txt";
      std::string text = "From: kunde" + std::to_string(i) + "@beispiel.de\nCc: anna@firma.com, x@y.de\n";
      if (i % 7 == 3) text = "nichts zu finden\n";
      temp.WriteFile(name, text);
    }
    temp.WriteFile("D/.profile", "versteckt@beispiel.de");
    temp.WriteFile("D/frage?.txt", "frage@beispiel.de");
    temp.WriteFile("D/.hidden", "geheim.txt\n");
    temp.WriteFile("D/geheim.txt", "geheim@beispiel.de");
    temp.WriteFile("D/leer.txt", "");
    temp.MakeFolder("D/leerer Ordner/noch einer");
    std::filesystem::create_symlink(temp / "D/nirgends", temp / "D/kaputt");
    std::string big;
    for (int i = 0; big.size() < 20000; ++i) big += "Zeile " + std::to_string(i) + ": gross" + std::to_string(i % 50) + "@Archiv.ORG;";
    temp.WriteFile("D/teil2/gross.mbox", big);
    paths = {single, temp / "fehlt.txt", temp / "D", temp.WriteFile("Frage?.txt", "f@g.de"), single};
  }
};

TEST(ParallelIntake, ParallelIntakesTellTheHostExactlyWhatOneThreadTellsIt) {
  const MixedDrop drop;
  RecordingHost reference;
  const IntakeRun expected = TakeIn(OneByOne(), drop.paths, reference);
  ASSERT_EQ(expected.outcome, IntakeOutcome::Completed);
  ASSERT_GT(expected.count, 50);

  FaultyFiles reader;
  const struct {
    const char* name;
    IntakeSettings settings;
  } cases[] = {
      {"one job reading the files itself", Parallel(1)},
      {"two jobs", Parallel(2)},
      {"four jobs, three files in flight", Parallel(4, 3)},
      {"three jobs, one file in flight", Parallel(3, 1)},
      {"three jobs through a reader", WithFiles(3, reader)},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    const IntakeRun run = TakeIn(c.settings, drop.paths, host);
    EXPECT_EQ(run.outcome, IntakeOutcome::Completed) << c.name;
    EXPECT_EQ(run.events, expected.events) << c.name;
    EXPECT_EQ(run.count, expected.count) << c.name;
    // Every file handed on, every byte found handed on too.
    EXPECT_EQ(run.lastProgress.filesDone, run.lastProgress.filesFound) << c.name;
    EXPECT_EQ(run.lastProgress.bytesDone, run.lastProgress.bytesFound) << c.name;
    // The single file twice, and the folder's 700 numbered files, its hidden, empty and big one.
    EXPECT_EQ(run.lastProgress.filesFound, 2u + 703u) << c.name;
  }
}

// Past a megabyte a worker reads a file in windows rather than whole. Addresses standing
// across a window's edge, a run longer than a window, a second "@" right behind the edge and
// a big file without any "@" must come out exactly as one thread reading whole files finds them.
TEST(ParallelIntake, BigFilesReadAheadInWindowsGiveWhatWholeReadsGive) {
  constexpr std::size_t kWindow = 4096;
  const TempDir temp;
  std::string big;
  for (int i = 0; big.size() < 1300 * 1000; ++i) {
    // Put an address right across the next window edge now and then.
    if (i % 9 == 0) {
      const std::size_t edge = (big.size() / kWindow + 1) * kWindow;
      big.append(edge - big.size() - 7, ' ');
    }
    big += "Zeile " + std::to_string(i) + " an Kunde" + std::to_string(i % 300) + "@Rand.DE, ";
    if (i % 50 == 0) big += "a@b@c" + std::to_string(i) + ".de ";
  }
  big += std::string(3 * kWindow, 'x') + "@lang.de";  // a run longer than a window
  temp.WriteFile("D/gross.mbox", big);
  temp.WriteFile("D/ohne.bin", std::string(1100 * 1000, 'k'));
  temp.WriteFile("D/klein.txt", "klein@beispiel.de");
  const std::vector<std::string> paths{temp / "D"};

  RecordingHost reference;
  const IntakeRun expected = TakeIn(OneByOne(), paths, reference);
  ASSERT_EQ(expected.outcome, IntakeOutcome::Completed);

  IntakeSettings settings = Parallel(2);
  settings.reading.windowSize = kWindow;
  RecordingHost host;
  const IntakeRun run = TakeIn(settings, paths, host);
  EXPECT_EQ(run.outcome, IntakeOutcome::Completed);
  EXPECT_EQ(run.events, expected.events);
  EXPECT_EQ(run.count, expected.count);
  EXPECT_EQ(run.lastProgress.bytesDone, big.size() + 1100 * 1000 + 17);
}

// A host without a status line is spared the per-file texts; everything else it is told, and
// the file count, stay as they are.
TEST(ParallelIntake, HostWithoutStatusLineGetsNoFileStatusTexts) {
  const MixedDrop drop;
  RecordingHost reference;
  const IntakeRun expected = TakeIn(OneByOne(), drop.paths, reference);
  std::vector<std::string> withoutFileStatus;
  for (const std::string& event : expected.events) {
    if (event.rfind("status ", 0) != 0 || event.find(" wird gefiltert ") == std::string::npos) {
      withoutFileStatus.push_back(event);
    }
  }
  ASSERT_LT(withoutFileStatus.size(), expected.events.size());
  for (const unsigned jobs : {1u, 3u}) {
    RecordingHost host;
    host.showsStatus = false;
    const IntakeRun run = TakeIn(jobs == 1 ? OneByOne() : Parallel(jobs), drop.paths, host);
    EXPECT_EQ(run.events, withoutFileStatus) << jobs << " jobs";
    EXPECT_EQ(run.count, expected.count) << jobs << " jobs";
  }
}

struct NumberedFolder {
  TempDir temp;
  std::vector<std::string> files;
  explicit NumberedFolder(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      files.push_back(temp.WriteFile("N/f" + number + ".txt", "f" + number + "@beispiel.de f" + number + ".zz@beispiel.de\n"));
    }
  }
  // The walk's order, which need not be the order of the names.
  std::vector<std::string> Walked() const {
    std::vector<std::string> walked;
    CollectFiles(temp / "N", true, walked);
    return walked;
  }
};

// The first address of a numbered file: "f07@beispiel.de" for ".../f07.txt".
std::string AddressOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1, 3) + "@beispiel.de";
}

// Waits until the reader has been called for path, or a few seconds have passed.
bool WaitForRead(const FaultyFiles& reader, const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    const std::vector<std::string> calls = reader.Calls();
    if (std::find(calls.begin(), calls.end(), path) != calls.end()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ParallelIntake, ReadFailureIsAskedInOrderWhileLaterFilesAreAlreadyScanned) {
  const NumberedFolder folder(40);
  const std::vector<std::string> walked = folder.Walked();
  const std::string& failing = walked[10];
  const struct {
    const char* name;
    std::vector<ReadFailureAnswer> answers;
    IntakeOutcome outcome;
  } cases[] = {
      {"retry twice, then it reads", {ReadFailureAnswer::Retry, ReadFailureAnswer::Retry}, IntakeOutcome::Completed},
      {"skip", {ReadFailureAnswer::Skip}, IntakeOutcome::Completed},
      {"cancel", {ReadFailureAnswer::Cancel}, IntakeOutcome::Cancelled},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const unsigned jobs : {1u, 3u}) {
      FaultyFiles reader;
      reader.FailTimes(failing, 2, EIO);
      RecordingHost host;
      host.answers[failing] = c.answers;
      bool laterFilesRead = false;
      if (jobs > 1) host.onQuestion = [&](const std::string&) { laterFilesRead = WaitForRead(reader, walked.back()); };
      const IntakeRun run = TakeIn(WithFiles(jobs, reader), {folder.temp / "N"}, host);
      EXPECT_EQ(run.outcome, c.outcome) << c.name;
      if (jobs == 1) {
        expected = run.events;
        continue;
      }
      EXPECT_TRUE(laterFilesRead) << c.name << ": the files behind the question were not read meanwhile";
      EXPECT_EQ(run.events, expected) << c.name;
    }
    // What each answer means, seen in the one-thread run.
    const auto has = [&expected](const std::string& event) {
      return std::find(expected.begin(), expected.end(), event) != expected.end();
    };
    const auto asked = std::count_if(expected.begin(), expected.end(), [](const std::string& e) { return e.rfind("ask ", 0) == 0; });
    EXPECT_EQ(asked, static_cast<long>(c.answers.size())) << c.name;
    EXPECT_EQ(has("address " + AddressOf(failing)), c.answers.back() == ReadFailureAnswer::Retry) << c.name;
    EXPECT_EQ(has("address " + AddressOf(walked.back())), c.outcome == IntakeOutcome::Completed) << c.name;
    if (c.outcome == IntakeOutcome::Cancelled) {
      EXPECT_EQ(expected.back().rfind("ask " + failing, 0), 0u) << c.name << ": nothing may follow a cancel";
    }
  }
}

TEST(ParallelIntake, FilterChangeAppliesFromTheFileWhoseTurnComesNext) {
  const NumberedFolder folder(30);
  const std::string changeAt = "f05@beispiel.de";
  std::vector<std::string> expected;
  for (const unsigned jobs : {1u, 2u, 4u}) {
    RecordingHost host;
    host.onTake = [&host, &changeAt](const std::string& address) {
      if (address == changeAt) host.filters.mustNotContain = MakeFilterEntry(" ZZ ", true);
      return true;
    };
    const IntakeRun run = TakeIn(jobs == 1 ? OneByOne() : Parallel(jobs), {folder.temp / "N"}, host);
    if (jobs == 1) {
      expected = run.events;
      // The file during whose handing on the filter changed still passes its own addresses.
      EXPECT_NE(std::find(expected.begin(), expected.end(), "address f05.zz@beispiel.de"), expected.end());
      const auto changed = std::find(expected.begin(), expected.end(), "address f05.zz@beispiel.de");
      EXPECT_EQ(std::count_if(changed, expected.end(), [](const std::string& e) { return e.find(".zz@") != std::string::npos; }), 1);
      EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const std::string& e) { return e.rfind("filters", 0) == 0; }), 30);
      continue;
    }
    EXPECT_EQ(run.events, expected) << jobs << " jobs";
  }
}

TEST(ParallelIntake, StopWhileWorkersAreAheadEndsWhereOneThreadWouldEnd) {
  const NumberedFolder folder(200);
  const struct {
    const char* name;
    bool bySink;
  } cases[] = {{"stop requested", false}, {"sink has enough", true}};
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const unsigned jobs : {1u, 2u}) {
      RecordingHost host;
      if (c.bySink) {
        int taken = 0;
        host.onTake = [taken](const std::string&) mutable { return ++taken < 9; };
      } else {
        host.keepGoing = [&host] { return host.filesShown < 5; };
      }
      const auto started = std::chrono::steady_clock::now();
      const IntakeRun run = TakeIn(jobs == 1 ? OneByOne() : Parallel(jobs), {folder.temp / "N"}, host);
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
      EXPECT_EQ(run.outcome, IntakeOutcome::Stopped) << c.name;
      if (jobs == 1) {
        expected = run.events;
        EXPECT_EQ(run.count, 5) << c.name;
        continue;
      }
      EXPECT_EQ(run.events, expected) << c.name;
      EXPECT_EQ(run.count, 5) << c.name;
    }
  }
}

// How far the readers get ahead of what the host has been shown: files are claimed in order,
// so the n-th opening is of the n-th file.
struct LeadMeter {
  FaultyFiles files;
  std::atomic<std::size_t> worstLead{0};
  std::atomic<std::size_t> nextIndex{0};

  explicit LeadMeter(const RecordingHost& host) {
    files.beforeRead = [this, &host](const std::string&) {
      const std::size_t index = nextIndex++;
      const std::size_t shown = host.filesShown;
      const std::size_t lead = index > shown ? index - shown : 0;
      std::size_t worst = worstLead;
      while (lead > worst && !worstLead.compare_exchange_weak(worst, lead)) {
      }
    };
  }
};

TEST(ParallelIntake, FilesInFlightNeverExceedTheWindow) {
  const NumberedFolder folder(300);
  const std::vector<std::string> walked = folder.Walked();
  constexpr std::size_t kWindow = 4;

  RecordingHost host;
  LeadMeter meter(host);
  IntakeSettings settings = WithFiles(3, meter.files);
  settings.maxFilesInFlight = kWindow;
  Intake intake(host.Using(settings));
  EXPECT_EQ(intake.TakeIn({folder.temp / "N"}, host), IntakeOutcome::Completed);
  EXPECT_EQ(host.filesShown, walked.size());
  // One file may be taken off the queue and not yet shown while the next is claimed.
  EXPECT_LE(meter.worstLead.load(), kWindow + 1);

  // Held bytes stop the claiming too: with room for nothing, no reader gets further ahead
  // than the file it is reading.
  RecordingHost tight;
  LeadMeter tightMeter(tight);
  IntakeSettings tightSettings = WithFiles(3, tightMeter.files);
  tightSettings.maxBytesInFlight = 1;
  Intake tightIntake(tight.Using(tightSettings));
  EXPECT_EQ(tightIntake.TakeIn({folder.temp / "N"}, tight), IntakeOutcome::Completed);
  EXPECT_EQ(tight.filesShown, walked.size());
  EXPECT_LE(tightMeter.worstLead.load(), 3u + 1u);
}

// "-" is standard input, read once where it first stands. Opened again for a later "-", a
// second reader raced the first for its bytes, and the address came out in the wrong place.
// The failing opener keeps the test off the real standard input.
TEST(ParallelIntake, StandardInputNamedTwiceIsOpenedOnceInItsFirstPlace) {
  const TempDir temp;
  const std::string file = temp.WriteFile("datei.txt", "aus.der.datei@firma.de");
  std::vector<std::string> reference;
  for (const unsigned jobs : {1u, 3u}) {
    FaultyFiles files;
    files.FailTimes("-", 1000, EIO);
    IntakeSettings settings = WithFiles(jobs, files);
    settings.namedStreams = true;
    RecordingHost host;
    const IntakeRun run = TakeIn(host.Using(settings), {"-", file, "-", "-"}, host);
    const std::vector<std::string> opened = files.Calls();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "-"), 1) << jobs << " jobs";
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "ask - | " + ReadFailureMessage("-")), 1)
        << jobs << " jobs";
    if (jobs == 1) reference = run.events;
    EXPECT_EQ(run.events, reference) << jobs << " jobs";
  }
}

TEST(ParallelIntake, CountGoesOnAcrossDropsAndProgressIsToldAtTheEnd) {
  const NumberedFolder folder(12);
  RecordingHost first;
  RecordingHost second;
  // Both drops fetch their filters through the second host, whose lines the test reads.
  Intake intake(second.Using(Parallel(2)));
  intake.TakeIn({folder.temp / "N"}, first);
  second.events.clear();
  intake.TakeIn({folder.files[3]}, second);
  EXPECT_EQ(second.events[1], "filters /");
  EXPECT_EQ(second.events[2], "status F03.Txt wird gefiltert ... (Datei 13)");
  ASSERT_FALSE(second.progress.empty());
  EXPECT_EQ(second.progress.back().filesDone, 1u);
  EXPECT_EQ(second.progress.back().filesFound, 1u);
}

}  // namespace
}  // namespace quorvex
