// Sizes at both ends: an empty file, a tree of nothing but empty folders, and a 5 GB sparse
// file, scanned whole without error. The peak memory of that scan is measured in a child and
// printed; it must stay within one copy of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasurable = false;  // the sanitizer's own bookkeeping swamps the figure
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif
#else
constexpr bool kMemoryMeasurable = true;
#endif

TEST(FaultMatrixSizes, EmptyFileAndTreeOfEmptyFoldersFindNothingAndRaiseNothing) {
  const TempDir temp;
  const std::string empty = temp.WriteFile("leer.txt", "");
  for (int branch = 0; branch < 20; ++branch) {
    std::string path = "Baum/zweig" + std::to_string(branch);
    for (int level = 0; level < 10; ++level) path += "/ebene" + std::to_string(level);
    temp.MakeFolder(path);
  }

  const testing::ChildIntake run = testing::TakeInBothWays({empty, temp / "Baum"});
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  EXPECT_EQ(record.reads, (std::vector<std::string>{empty}));
  EXPECT_TRUE(record.addresses.empty());
  EXPECT_TRUE(record.readFailures.empty());
  EXPECT_TRUE(record.stopMessages.empty());
  EXPECT_TRUE(record.problems.empty());
}

TEST(FaultMatrixSizes, FiveGigabyteSparseFileIsScannedWholeWithinOneCopyOfMemory) {
  const TempDir temp;
  const std::string path = temp / "gross.bin";
  constexpr off_t kSize = off_t{5} << 30;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    // An address at either end: finding the last one shows the whole file was read.
    const std::string first = "anfang@beispiel.de ";
    const std::string last = " ende@beispiel.de\n";
    ASSERT_EQ(::pwrite(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), kSize - static_cast<off_t>(last.size())),
              static_cast<ssize_t>(last.size()));
    ::close(fd);
  }

  testing::ChildSettings settings;
  settings.timeout = std::chrono::seconds(300);
  const testing::ChildIntake run = testing::TakeInInChild({path}, settings, {}, testing::AsTheCommandRunsIt());
  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  EXPECT_TRUE(run.record.readFailures.empty()) << "error " << run.record.readFailureErrors.front();
  EXPECT_EQ(run.record.addresses, (std::vector<std::string>{"anfang@beispiel.de", "ende@beispiel.de"}));

  const long peakMegabytes = run.child.peakKilobytes / 1024;
  std::cout << "peak memory scanning a 5 GiB sparse file: " << peakMegabytes << " MiB\n";
  RecordProperty("peak_memory_mib", std::to_string(peakMegabytes));
  if (kMemoryMeasurable) {
    // One copy of the file and a little for the program itself.
    EXPECT_LE(peakMegabytes, (kSize >> 20) + 256);
  }
}

}  // namespace
}  // namespace quorvex
