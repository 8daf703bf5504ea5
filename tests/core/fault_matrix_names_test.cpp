// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// File names a desktop meets but a program easily mishandles: bytes that are not UTF-8, a
// line break, "?" and a leading ".". Paths are bytes here; nothing is decoded or cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"

namespace quorvex {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(FaultMatrixNames, InsideAFolderOddBytesAreScannedAndDotAndQuestionNamesPassedOverSilently) {
  const testing::OddNames names;
  const testing::ChildIntake run = testing::TakeInBothWays({names.folder});
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(Sorted(record.reads), Sorted({names.latin1, names.twoLines}));
  EXPECT_EQ(Sorted(record.addresses), (std::vector<std::string>{"latin@beispiel.de", "zeilen@beispiel.de"}));
  EXPECT_TRUE(record.stopMessages.empty());
  EXPECT_TRUE(record.problems.empty());
  EXPECT_TRUE(record.readFailures.empty());
}

TEST(FaultMatrixNames, DroppedDirectlyOnlyTheQuestionMarkIsRefused) {
  const testing::OddNames names;
  const testing::ChildIntake run =
      testing::TakeInBothWays({names.latin1, names.twoLines, names.question, names.dotFile});
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  // The exact bytes reach the reader: a name decoded and encoded again would miss the file.
  EXPECT_EQ(record.reads, (std::vector<std::string>{names.latin1, names.twoLines, names.dotFile}));
  EXPECT_EQ(record.addresses,
            (std::vector<std::string>{"latin@beispiel.de", "zeilen@beispiel.de", "punkt@beispiel.de"}));
  EXPECT_EQ(record.stopMessages, (std::vector<std::string>{PathInvalidMessage(names.question)}));
  EXPECT_TRUE(record.readFailures.empty());
}

}  // namespace
}  // namespace quorvex
