// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Folders and files whose permissions refuse access. Root is refused nothing, so the intake
// runs in a child that has given up root. Whatever cannot be read is skipped and reported
// (a refused dropped path, a read-failure question, a walk problem), and the intake comes to
// its end with everything else found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::TempDir;

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool HasProblem(const std::vector<WalkProblem>& problems, WalkProblemKind kind, const std::string& path, int error) {
  return std::any_of(problems.begin(), problems.end(), [&](const WalkProblem& problem) {
    return problem.kind == kind && problem.path == path && problem.errorNumber == error;
  });
}

TEST(FaultMatrixPermissions, RefusedEntriesInsideAFolderAreSkippedAndReported) {
  const testing::LockedTree tree;
  const testing::ChildIntake run = testing::TakeInBothWays({tree.folder, tree.after}, testing::WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;

  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  std::vector<std::string> addresses = record.addresses;
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{"danach@beispiel.de", "offen@beispiel.de"}));
  EXPECT_TRUE(HasProblem(record.problems, WalkProblemKind::FolderUnlistable, tree.lockedFolder, EACCES));
  const auto asked = std::find(record.readFailures.begin(), record.readFailures.end(), tree.locked);
  ASSERT_NE(asked, record.readFailures.end()) << "no read-failure question for " << tree.locked;
  EXPECT_EQ(record.readFailureErrors[static_cast<std::size_t>(asked - record.readFailures.begin())], EACCES);
  EXPECT_FALSE(Contains(record.reads, tree.hidden));
  EXPECT_TRUE(record.stopMessages.empty());
}

// Regression: a file in a folder that may be listed but not entered is collected by the walk
// (the listing names it), and the reader's existence test took the refused look for a file
// that had vanished: it was read as an empty text without a word and its addresses were lost
// unseen.
TEST(FaultMatrixPermissions, FileInAFolderThatCannotBeEnteredIsReportedNotSilentlyEmpty) {
  const testing::LockedTree tree;
  const testing::ChildIntake run = testing::TakeInBothWays({tree.listOnly}, testing::WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  const bool asked = Contains(record.readFailures, tree.behindListOnly);
  const bool toldByWalk = std::any_of(record.problems.begin(), record.problems.end(),
                                      [&](const WalkProblem& problem) { return problem.path == tree.behindListOnly; });
  EXPECT_TRUE(asked || toldByWalk) << tree.behindListOnly << " was passed over without a report";
}

TEST(FaultMatrixPermissions, RefusedPathsDroppedDirectlyGetTheirMessageOrQuestion) {
  const testing::LockedTree tree;
  const testing::ChildIntake run =
      testing::TakeInBothWays({tree.locked, tree.lockedFolder, tree.hidden, tree.after}, testing::WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;

  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  // A file that exists but refuses reading: the read-failure question, answered "skip".
  EXPECT_EQ(record.readFailures, (std::vector<std::string>{tree.locked}));
  // A folder that refuses listing: reported by the walk.
  EXPECT_TRUE(HasProblem(record.problems, WalkProblemKind::FolderUnlistable, tree.lockedFolder, EACCES));
  // A path behind a refused folder cannot even be examined: refused like a missing path.
  EXPECT_EQ(record.stopMessages, (std::vector<std::string>{PathUnreadableMessage(tree.hidden)}));
  EXPECT_EQ(record.addresses, (std::vector<std::string>{"danach@beispiel.de"}));
}

}  // namespace
}  // namespace quorvex
