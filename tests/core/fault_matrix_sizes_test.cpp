// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Sizes at both ends: an empty file, a tree of nothing but empty folders, and a 5 GB sparse
// file, scanned whole without error. The peak memory of that scan is measured in a child and
// printed; it must stay within one copy of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(FaultMatrixSizes, EmptyFileAndTreeOfEmptyFoldersFindNothingAndRaiseNothing) {
  const TempDir temp;
  const std::string empty = temp.WriteFile("leer.txt", "");
  const std::string tree = testing::MakeEmptyFolderTree(temp, "Baum");

  const testing::ChildIntake run = testing::TakeInBothWays({empty, tree});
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
  // An address at either end: finding the last one shows the whole file was read.
  testing::MakeSparseFile(path, kSize, "anfang@beispiel.de ", " ende@beispiel.de\n");

  const testing::ChildIntake run =
      testing::TakeInInChild({path}, testing::Watchdog(300s), {}, testing::AsTheCommandRunsIt());
  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  EXPECT_TRUE(run.record.readFailures.empty()) << "error " << run.record.readFailureErrors.front();
  EXPECT_EQ(run.record.addresses, (std::vector<std::string>{"anfang@beispiel.de", "ende@beispiel.de"}));

  testing::ExpectPeakWithinOneCopy(run.child, kSize, "peak memory scanning a 5 GiB sparse file");
}

}  // namespace
}  // namespace quorvex
