// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// A named pipe, a socket and a device dropped directly and met inside a folder: each is passed
// over like a system file, and nothing waits on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
TEST(FaultMatrixSpecialFiles, DroppedOrFoundInAFolderTheyArePassedOverWithoutWaiting) {
  const testing::SpecialFilesTree tree;
  const testing::ChildIntake run = testing::TakeInBothWays(tree.Dropped(), testing::Watchdog(30s));

  ASSERT_FALSE(run.child.timedOut) << "the intake hung on a special file";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  // Read as empty like any system file: no address from the pipe, no question, no message.
  EXPECT_EQ(record.addresses, (std::vector<std::string>{"echt@beispiel.de", "danach@beispiel.de"}));
  EXPECT_TRUE(record.readFailures.empty()) << record.readFailures.front();
  EXPECT_TRUE(record.stopMessages.empty()) << record.stopMessages.front();
  EXPECT_TRUE(record.problems.empty()) << record.problems.front().path;
  // The walk itself collects them (it never opens an entry); the reader passes them over.
  EXPECT_EQ(record.reads.size(), 8u);
  EXPECT_NE(std::find(record.reads.begin(), record.reads.end(), tree.inside), record.reads.end());
}

}  // namespace
}  // namespace quorvex
