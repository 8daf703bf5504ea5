// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan while the files change under it (a file that keeps growing, one cut back and
// refilled, a folder removed between the walk and the scan) and on a 5 GB sparse file, whose
// peak memory is measured and printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_matrix_command.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::TempDir;

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(FaultMatrixCommand, FileThatKeepsGrowingDoesNotHoldTheScan) {
  const TempDir temp;
  const std::string line = "Zeile mit wachsend@beispiel.de darin\n";
  const std::string path = temp.WriteFile("wachsend.log", Lines(line, 28000));
  const testing::GrowOnEveryRead growth(path, Lines(line, 1000), std::size_t{256} << 20);
  if (!growth.Available()) GTEST_SKIP() << "fanotify permission events are refused here";

  const ScanRun run = RunScanInChild({path}, testing::Watchdog(120s));
  ASSERT_FALSE(run.child.timedOut) << "quorvex-scan chased the growing file";
  EXPECT_EQ(run.out, "wachsend@beispiel.de\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_LE(growth.Added(), std::size_t{16} << 20) << "the scan read on while the file grew";
}

TEST(FaultMatrixCommand, FileCutBackAndRefilledWhileScannedGivesNoErrorAndNoGarbage) {
  const TempDir temp;
  const std::string line = "Zeile mit schwankend@beispiel.de darin\n";
  const std::string contents = Lines(line, 30000);
  const std::string path = temp.WriteFile("schwankend.txt", contents);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop) {
      if (::ftruncate(fd, 0) != 0) break;
      for (std::size_t offset = 0; offset < contents.size() && !stop; offset += line.size() * 100) {
        const std::size_t size = std::min(line.size() * 100, contents.size() - offset);
        if (::pwrite(fd, contents.data() + offset, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
          break;
        }
      }
    }
  });

  for (int round = 0; round < 20; ++round) {
    const ScanRun run = RunScanInChild({"--jobs", round % 2 == 0 ? "1" : "2", path}, testing::Watchdog(60s));
    ASSERT_FALSE(run.child.timedOut);
    // Empty at the moment it was opened, or some lines of it: never an error, never anything
    // but the one address.
    EXPECT_TRUE(run.out.empty() || run.out == "schwankend@beispiel.de\n") << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.ExitCode(), run.out.empty() ? 1 : 0);
  }
  stop = true;
  writer.join();
  ::close(fd);
}

// When the walk opens the second subfolder, the first (listed completely by then) goes away.
// Its files were collected; the readers, which start on a folder's files while the walk goes
// on, may have read some of them already, and the rest are gone when their turn comes. Those
// are passed over like any vanished file: no message, and everything else is found.
TEST(FaultMatrixCommand, FolderRemovedBetweenWalkAndScanIsPassedOverQuietly) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  temp.WriteFile("D/bleibt.txt", "bleibt@beispiel.de\n");
  temp.WriteFile("D/a/eins.txt", "erster@beispiel.de\n");
  temp.WriteFile("D/a/tiefer/zwei.txt", "erster2@beispiel.de\n");
  temp.WriteFile("D/b/eins.txt", "zweiter@beispiel.de\n");

  std::mutex mutex;
  std::vector<std::string> opened;
  std::string removed;
  const testing::BeforeAccess hook({temp / "D/a", temp / "D/b"}, FAN_OPEN_PERM | FAN_ONDIR,
                                   [&](const std::string& path) {
                                     const std::lock_guard lock(mutex);
                                     opened.push_back(path);
                                     // Moved out of the tree rather than deleted: deleting
                                     // would open the folder and wait on this very hook.
                                     if (opened.size() == 2 && removed.empty()) {
                                       removed = opened.front();
                                       fs::rename(removed, temp / "entfernt");
                                     }
                                   });
  if (!hook.Available()) GTEST_SKIP() << "fanotify permission events are refused here";

  const ScanRun run = RunScanInChild({folder}, testing::Watchdog(60s));
  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(removed.empty(), false) << "the walk never opened both subfolders";
  const bool firstGone = removed == temp / "D/a";
  const std::vector<std::string> kept =
      firstGone ? std::vector<std::string>{"zweiter@beispiel.de"}
                : std::vector<std::string>{"erster2@beispiel.de", "erster@beispiel.de"};
  const std::vector<std::string> gone =
      firstGone ? std::vector<std::string>{"erster2@beispiel.de", "erster@beispiel.de"}
                : std::vector<std::string>{"zweiter@beispiel.de"};
  std::vector<std::string> found = SortedLines(run.out);
  for (const std::string& address : gone) std::erase(found, address);  // read in time or not: both are right
  std::vector<std::string> expected = kept;
  expected.push_back("bleibt@beispiel.de");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
}

TEST(FaultMatrixCommand, FiveGigabyteSparseFileIsScannedWholeWithinOneCopyOfMemory) {
  const TempDir temp;
  const std::string path = temp / "gross.bin";
  constexpr off_t kSize = off_t{5} << 30;
  testing::MakeSparseFile(path, kSize, "anfang@beispiel.de ", " ende@beispiel.de\n");

  const ScanRun run = RunScanInChild({path}, testing::Watchdog(300s));
  ASSERT_FALSE(run.child.timedOut);
  EXPECT_EQ(run.out, "anfang@beispiel.de\nende@beispiel.de\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);

  testing::ExpectPeakWithinOneCopy(run.child, kSize, "quorvex-scan peak memory on a 5 GiB sparse file");
}

}  // namespace
}  // namespace quorvex
