// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Files and folders that change under the scan: a file that keeps growing, one that is cut
// back and refilled while it is read, and folders removed after the walk listed them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr std::string_view kLine = "Zeile mit wachsend@beispiel.de darin\n";

// The bytes every writer here writes, from offset 0 on: whatever a reader gets must be a
// prefix of them.
std::string Pattern(std::size_t size) {
  std::string pattern;
  while (pattern.size() < size) pattern += kLine;
  pattern.resize(size);
  return pattern;
}

// Without building a copy: the texts here may be a gigabyte long. (Never hand such a text to
// EXPECT_EQ either: its failure message would print it.)
bool IsPatternPrefix(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size(); offset += kLine.size()) {
    const std::string_view piece = text.substr(offset, kLine.size());
    if (piece != kLine.substr(0, piece.size())) return false;
  }
  return true;
}

// A read must end even while the file goes on growing: it takes what the file held when the
// read began (and may take a little more), but it must not chase the writer. Here the file
// grows before every read of it, so a reader that reads "to the end" stops only at the limit
// of the growth. Regression: the reader chased a growing file until its writer paused, so a
// log being written filled the memory and never let the scan end.
TEST(FaultMatrixChangingFiles, ReadOfAFileThatKeepsGrowingEnds) {
  const TempDir temp;
  const std::string start = Pattern(kLine.size() * 28000);  // about 1 MiB
  const std::string path = temp.WriteFile("wachsend.log", start);
  const testing::GrowOnEveryRead growth(path, Pattern(kLine.size() * 1000), std::size_t{256} << 20);
  if (!growth.Available()) GTEST_SKIP() << "fanotify permission events are refused here";

  int errorNumber = 0;
  const std::string text = ReadWholeFile(path, errorNumber);

  EXPECT_EQ(errorNumber, 0);
  EXPECT_GE(text.size(), start.size());
  EXPECT_TRUE(IsPatternPrefix(text)) << "not a prefix of what was written";
  EXPECT_LE(text.size(), start.size() + (std::size_t{16} << 20))
      << "the read chased the writer: " << text.size() << " bytes from a file of " << start.size()
      << " when the read began (" << growth.Added() << " bytes added meanwhile)";
}

// Cut back to nothing and filled again and again while it is read: each read gives a clean
// prefix of the contents, never stale or zero bytes, and never an error.
TEST(FaultMatrixChangingFiles, FileCutBackAndRefilledWhileReadGivesAPrefixEachTime) {
  const TempDir temp;
  const std::string path = temp / "schwankend.txt";
  const std::string contents = Pattern(1024 * 1024);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop) {
      if (::ftruncate(fd, 0) != 0) break;
      for (std::size_t offset = 0; offset < contents.size() && !stop; offset += 16384) {
        if (::pwrite(fd, contents.data() + offset, 16384, static_cast<off_t>(offset)) != 16384) break;
      }
    }
  });

  while (fs::file_size(path) == 0) std::this_thread::yield();

  int failures = 0;
  std::size_t longest = 0;
  // At least 300 reads, and on until one met the file with contents: on a busy machine the
  // writer may sit just after its truncation for longer than 300 reads take.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int round = 0; (round < 300 || longest == 0) && failures == 0; ++round) {
    if (round >= 300 && std::chrono::steady_clock::now() > giveUp) break;
    if (round >= 300) std::this_thread::yield();
    int errorNumber = 0;
    const std::string text = ReadWholeFile(path, errorNumber);
    longest = std::max(longest, text.size());
    if (errorNumber != 0 || text.size() > contents.size() || !IsPatternPrefix(text)) {
      ++failures;
      ADD_FAILURE() << "round " << round << ": error " << errorNumber << ", " << text.size() << " bytes";
    }
  }
  stop = true;
  writer.join();
  ::close(fd);
  EXPECT_GT(longest, 0u) << "the reads never met the file with contents";
}

// Kernel files report a size of 0 and have to be read on to their end, but some have no end
// worth the name: /proc/self/pagemap holds 8 bytes for every page of the address space, some
// 256 GiB. Its read must stop within bounded memory (with part of it, or with a read failure)
// instead of filling the memory until the system kills the program; a dropped "/" walks
// through /proc. Regression: both the whole-file read and the read of a file at its turn in
// the intake read such a file on until the memory ran out.
TEST(FaultMatrixChangingFiles, KernelFileWithoutAnEndIsNotReadIntoAllMemory) {
  testing::ChildSettings settings;
  settings.timeout = std::chrono::seconds(120);
  settings.memoryLimitKilobytes = 512 * 1024;

  const testing::ChildOutcome whole = testing::RunInChild(
      [](int reportFd) {
        int errorNumber = 0;
        const std::string text = ReadWholeFile("/proc/self/pagemap", errorNumber);
        testing::WriteAll(reportFd, std::to_string(text.size()) + " bytes, error " + std::to_string(errorNumber));
        return 0;
      },
      settings);
  EXPECT_FALSE(whole.overMemory) << "ReadWholeFile of /proc/self/pagemap passed 512 MiB";
  if (!whole.overMemory) {
    EXPECT_FALSE(whole.timedOut);
    EXPECT_EQ(whole.exitCode, 0) << whole.report;
  }

  const testing::ChildIntake taken =
      testing::TakeInInChild({"/proc/self/pagemap"}, settings, {}, testing::AsTheCommandRunsIt());
  EXPECT_FALSE(taken.child.overMemory) << "the intake's read of /proc/self/pagemap passed 512 MiB";
  if (!taken.child.overMemory) {
    EXPECT_FALSE(taken.child.timedOut);
    EXPECT_EQ(taken.child.exitCode, 0) << taken.child.report;
  }
}

TEST(FaultMatrixChangingFiles, FolderRemovedBetweenWalkAndScanIsPassedOverQuietly) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  temp.WriteFile("D/bleibt.txt", "bleibt@beispiel.de\n");
  temp.WriteFile("D/weg/a.txt", "weg@beispiel.de\n");
  temp.WriteFile("D/weg/tiefer/b.txt", "tiefer@beispiel.de\n");
  temp.WriteFile("D/auch/c.txt", "auch@beispiel.de\n");

  const testing::ChildIntake run = testing::TakeInInChild({folder}, {}, [&](testing::FaultMatrixHost& host) {
    host.onFolderCollected = [&](const std::vector<std::string>&) { fs::remove_all(temp / "D/weg"); };
  });
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  // The removed files were still asked for (the walk had listed them) and read as empty.
  EXPECT_EQ(record.reads.size(), 4u);
  std::vector<std::string> addresses = record.addresses;
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{"auch@beispiel.de", "bleibt@beispiel.de"}));
  EXPECT_TRUE(record.readFailures.empty());
  EXPECT_TRUE(record.problems.empty());
}

TEST(FaultMatrixChangingFiles, FolderRemovedDuringTheWalkIsReportedAndTheWalkGoesOn) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  temp.WriteFile("D/oben.txt", "oben@beispiel.de\n");
  temp.WriteFile("D/eins/a.txt", "eins@beispiel.de\n");
  temp.WriteFile("D/zwei/b.txt", "zwei@beispiel.de\n");

  // The intake asks once before it takes up the path and the walk once after each listed
  // folder: at the second question D is listed and both subfolders wait their turn.
  int asked = 0;
  const testing::ChildIntake run = testing::TakeInInChild({folder}, {}, [&](testing::FaultMatrixHost& host) {
    host.onKeepGoingAsked = [&] {
      if (++asked == 2) fs::remove_all(temp / "D/eins");
    };
  });
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  ASSERT_EQ(record.problems.size(), 1u);
  EXPECT_EQ(record.problems[0].kind, WalkProblemKind::FolderUnlistable);
  EXPECT_EQ(record.problems[0].errorNumber, ENOENT);
  EXPECT_EQ(record.problems[0].path, temp / "D/eins");
  EXPECT_EQ(record.addresses, (std::vector<std::string>{"oben@beispiel.de", "zwei@beispiel.de"}));
}

}  // namespace
}  // namespace quorvex
