// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Files read in windows: past the 4 GiB mark without a copy of the file in memory, and with
// addresses that straddle the windows' edges.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "extraction/file_reader.h"
#include "recording_host.h"
#include "reference_scanner.h"
#include "temp_dir.h"
#include "util/readable_file.h"

namespace quorvex {
namespace {

using testing::RecordingHost;
using testing::TempDir;

std::vector<std::string> AddressesOf(const std::vector<std::string>& events) {
  std::vector<std::string> addresses;
  for (const std::string& event : events) {
    if (event.rfind("address ", 0) == 0) addresses.push_back(event.substr(8));
  }
  return addresses;
}

// Files of at least `from` bytes are read in windows, and handed on every third window.
IntakeSettings InWindows(unsigned jobs, std::uint64_t from, std::size_t window) {
  IntakeSettings settings;
  settings.jobs = jobs;
  settings.reading.wholeUpTo = from - 1;
  settings.reading.windowSize = window;
  settings.reading.pieceBytes = 3 * window;
  return settings;
}

// A sparse file costs no disk: the holes read as zero bytes, which end every run.
TEST(LargeFileScan, SparseFileAcrossTheFourGigabyteMarkIsScannedInWindows) {
  const TempDir temp;
  const std::string path = temp / "gross.bin";
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  constexpr std::uint64_t kSize = kFourGiB + (std::uint64_t{1} << 20);
  const struct {
    std::uint64_t offset;
    std::string text;
  } pieces[] = {
      {0, "Anfang@Beispiel.de "},
      {kFourGiB - 4096 - 3, "vor.der.grenze@beispiel.de"},  // straddles a window edge
      {kFourGiB - 7, "ueber.die.grenze@beispiel.de"},      // straddles the 4 GiB mark
      {kFourGiB + 12345, "danach@beispiel.de"},
      {kSize - 20, "ende@beispiel.de"},
  };
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    for (const auto& piece : pieces) {
      ASSERT_EQ(::pwrite(fd, piece.text.data(), piece.text.size(), static_cast<off_t>(piece.offset)),
                static_cast<ssize_t>(piece.text.size()));
    }
    ::close(fd);
  }

  RecordingHost host;
  // Windows of 8 MiB: what is held stays a small fraction of the file.
  Intake intake(InWindows(2, 64 * 1024 * 1024, 8 * 1024 * 1024));
  EXPECT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
  EXPECT_EQ(AddressesOf(host.events),
            (std::vector<std::string>{"anfang@beispiel.de", "vor.der.grenze@beispiel.de", "ueber.die.grenze@beispiel.de",
                                      "danach@beispiel.de", "ende@beispiel.de"}));
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back().bytesDone, kSize);

  // A read at an offset past 4 GiB lands where it should.
  int errorNumber = 0;
  ReadableFile file = ReadableFile::Open(path, errorNumber);
  ASSERT_EQ(errorNumber, 0);
  char buffer[32] = {};
  ASSERT_EQ(file.ReadAt(kFourGiB + 12345, buffer, 6, errorNumber), 6);
  EXPECT_EQ(std::string(buffer, 6), "danach");
}

// Whole files read in tiny windows against the same files read whole and the reference.
TEST(LargeFileScan, FilesReadInTinyWindowsGiveWhatWholeReadsGive) {
  const TempDir temp;
  std::vector<std::string> paths;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "Kunde" + std::to_string(i) + "@Firma" + std::to_string(i % 7) + ".de";
    text += i % 3 == 0 ? "@" : i % 3 == 1 ? ".." : " ";
    text += std::string(static_cast<std::size_t>(i % 5), 'x');
  }
  paths.push_back(temp.WriteFile("dicht.txt", text));
  paths.push_back(temp.WriteFile("lang.txt", "  " + std::string(100000, 'q') + "@lang.de " + std::string(5000, '@') + "x@y.de ab@cd.de"));
  paths.push_back(temp.WriteFile("ohne.txt", std::string(50000, 'a')));

  for (const std::string& path : paths) {
    RecordingHost whole;
    Intake(InWindows(1, UINT64_MAX, 1)).TakeIn({path}, whole);
    EXPECT_EQ(AddressesOf(whole.events), testing::ReferenceScan(testing::ReadFileBytes(path), {}).addresses) << path;
    for (const std::size_t window : {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{4096}}) {
      for (const unsigned jobs : {1u, 2u}) {
        RecordingHost windowed;
        Intake(InWindows(jobs, 1, window)).TakeIn({path}, windowed);
        EXPECT_EQ(windowed.events, whole.events) << path << ", windows of " << window << ", " << jobs << " jobs";
      }
    }
  }
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// A big file split into parts that several readers scan at once: the seams fall anywhere, in
// the middle of an address, of a run longer than a part, of a row of "@", or where there is no
// byte to cut at for parts on end; the addresses and their order are those of a whole read.
TEST(LargeFileScan, SplitFilesGiveWhatWholeReadsGive) {
  const TempDir temp;
  std::vector<std::string> paths;
  std::string dense;
  for (int i = 0; dense.size() < 60000; ++i) {
    dense += "Kunde" + std::to_string(i) + "@Firma" + std::to_string(i % 7) + ".de";
    dense += i % 3 == 0 ? "@" : i % 3 == 1 ? ".." : " ";
    dense += std::string(static_cast<std::size_t>(i % 5), 'x');
  }
  paths.push_back(temp.WriteFile("dicht.txt", dense));
  paths.push_back(temp.WriteFile("lauf.txt", "  " + std::string(30000, 'q') + "@lang.de " + std::string(3000, '@') +
                                                  "x@y.de ab@cd.de " + std::string(20000, 'z')));
  paths.push_back(temp.WriteFile("ohne.txt", std::string(40000, 'a')));

  for (const std::string& path : paths) {
    RecordingHost whole;
    Intake(InWindows(1, UINT64_MAX, 1)).TakeIn({path}, whole);
    for (const std::uint64_t part : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{100}, std::uint64_t{4096}}) {
      for (const unsigned jobs : {2u, 3u}) {
        IntakeSettings settings = InWindows(jobs, 1, 64);
        settings.reading.splitFrom = 1;
        settings.reading.partBytes = part;
        RecordingHost split;
        Intake(settings).TakeIn({path}, split);
        EXPECT_EQ(split.events, whole.events) << path << ", parts of " << part << ", " << jobs << " jobs";
        ASSERT_FALSE(split.progress.empty());
        EXPECT_EQ(split.progress.back().bytesDone, split.progress.back().bytesFound) << path;
      }
    }
  }
}

// Text of the given size, dense with addresses, with one across the seam of every two
// megabytes and, across the seam at four, a run of address bytes longer than what is mapped
// beyond a part's end.
std::string DenseText(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "Kunde" + std::to_string(i % 5000) + "@Firma" + std::to_string(i % 7) + ".de";
    text += i % 4 == 0 ? "@" : i % 4 == 1 ? ".." : " ";
  }
  text.resize(size);
  constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;
  for (std::size_t seam = kTwoMiB; seam + 100 < size; seam += kTwoMiB) {
    text.replace(seam - 9, 24, " ueber.die@naht.de " + std::to_string(seam % 10000));
  }
  if (size > 2 * kTwoMiB + 200 * 1024) {
    const std::string run = " " + std::string(100 * 1024, 'q') + "@lang.de ";
    text.replace(2 * kTwoMiB - 1000, run.size(), run);
  }
  return text;
}

// Parts big enough to be mapped: the addresses and their order are those of a whole read, and
// those of parts read window by window.
TEST(LargeFileScan, MappedPartsGiveWhatReadPartsGive) {
  const TempDir temp;
  const std::string path = temp.WriteFile("gross.txt", DenseText(7 * 1024 * 1024 + 4321));
  RecordingHost whole;
  Intake(InWindows(1, UINT64_MAX, 32 * 1024)).TakeIn({path}, whole);
  ASSERT_GT(AddressesOf(whole.events).size(), 100000u);
  for (const bool mapped : {true, false}) {
    for (const unsigned jobs : {2u, 3u}) {
      IntakeSettings settings = InWindows(jobs, 1, 32 * 1024);
      settings.reading.splitFrom = 1;
      settings.reading.mapParts = mapped;
      RecordingHost split;
      EXPECT_EQ(Intake(settings).TakeIn({path}, split), IntakeOutcome::Completed);
      EXPECT_EQ(split.events, whole.events) << (mapped ? "mapped" : "read") << ", " << jobs << " jobs";
    }
  }
}

// Opens the real file and cuts it back right after, so that its parts are laid out for the
// size it had and then meet a shorter file, mapped or read.
class CutBackAfterOpening : public FileOpener {
 public:
  explicit CutBackAfterOpening(std::uint64_t keep) : keep_(keep) {}
  ReadableFile Open(const std::string& path, Opening how, FolderCache& folders, int& errorNumber) const override {
    ReadableFile file = FileOpener::Open(path, how, folders, errorNumber);
    if (::truncate(path.c_str(), static_cast<off_t>(keep_)) != 0) errorNumber = errno;
    return file;
  }

 private:
  std::uint64_t keep_;
};

// Regression guard for mapped parts: a page the file no longer has ended the program with
// SIGBUS. Now every part gives what the short file holds, mapped as read.
TEST(LargeFileScan, PartsOfAFileCutBackUnderTheScanGiveWhatTheShortFileHolds) {
  const std::string text = DenseText(9 * 1024 * 1024);
  for (const std::uint64_t keep : {std::uint64_t{0}, std::uint64_t{3 * 1024 * 1024 + 123}, std::uint64_t{6 * 1024 * 1024}}) {
    const TempDir temp;
    RecordingHost shortWhole;
    Intake(InWindows(1, UINT64_MAX, 32 * 1024)).TakeIn({temp.WriteFile("kurz.txt", text.substr(0, keep))}, shortWhole);
    for (const bool mapped : {true, false}) {
      const std::string path = temp.WriteFile("schrumpfend.txt", text);
      const CutBackAfterOpening opener(keep);
      IntakeSettings settings = InWindows(2, 1, 32 * 1024);
      settings.reading.splitFrom = 1;
      settings.reading.mapParts = mapped;
      settings.reading.opener = &opener;
      RecordingHost split;
      EXPECT_EQ(Intake(settings).TakeIn({path}, split), IntakeOutcome::Completed);
      EXPECT_EQ(AddressesOf(split.events), AddressesOf(shortWhole.events))
          << (mapped ? "mapped" : "read") << ", cut back to " << keep;
      for (const std::string& event : split.events) EXPECT_NE(event.rfind("ask ", 0), 0u) << event;
    }
  }
}

}  // namespace
}  // namespace quorvex
