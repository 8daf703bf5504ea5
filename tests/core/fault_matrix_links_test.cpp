// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Links that lead nowhere or round in a circle: the walk ends, every real file is read once,
// and the entries that cannot be followed are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::TempDir;

std::map<std::string, int> ReadCounts(const std::vector<std::string>& reads) {
  std::map<std::string, int> counts;
  for (const std::string& path : reads) ++counts[fs::canonical(path).string()];
  return counts;
}

TEST(FaultMatrixLinks, CyclesAndDanglingLinksEndTheWalkWithEveryRealFileReadOnce) {
  const testing::LinkTree tree;
  const TempDir& temp = tree.temp;
  const testing::ChildIntake run = testing::TakeInBothWays({tree.folder}, testing::Watchdog(30s));
  ASSERT_FALSE(run.child.timedOut) << "the walk went round in circles";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;

  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  EXPECT_EQ(ReadCounts(record.reads), (std::map<std::string, int>{{tree.top, 1}, {tree.inner, 1}, {tree.deeper, 1}}));
  std::vector<std::string> addresses = record.addresses;
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{"innen@beispiel.de", "oben@beispiel.de", "unten@beispiel.de"}));

  std::map<std::string, int> problems;
  for (const WalkProblem& problem : record.problems) {
    EXPECT_EQ(problem.kind, WalkProblemKind::EntryUnreadable) << problem.path;
    problems[problem.path] = problem.errorNumber;
  }
  EXPECT_EQ(problems, (std::map<std::string, int>{
                          {temp / "D/kaputt", ENOENT}, {temp / "D/kreis1", ELOOP}, {temp / "D/kreis2", ELOOP}}));
  EXPECT_TRUE(record.readFailures.empty());
}

TEST(FaultMatrixLinks, CycleOrDanglingLinkDroppedDirectlyIsRefusedAndTheDropGoesOn) {
  const TempDir temp;
  fs::create_symlink(temp / "zwei", temp / "eins");
  fs::create_symlink(temp / "eins", temp / "zwei");
  fs::create_symlink(temp / "nirgends", temp / "kaputt");
  const std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  const testing::ChildIntake run = testing::TakeInBothWays({temp / "eins", temp / "kaputt", after});
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  EXPECT_EQ(run.record.stopMessages,
            (std::vector<std::string>{PathUnreadableMessage(temp / "eins"), PathUnreadableMessage(temp / "kaputt")}));
  EXPECT_EQ(run.record.reads, (std::vector<std::string>{after}));
  EXPECT_EQ(run.record.addresses, (std::vector<std::string>{"danach@beispiel.de"}));
}

}  // namespace
}  // namespace quorvex
