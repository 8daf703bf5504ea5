// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Trees at the limits: 2,000 folders deep, deeper than any path the system can open, and one
// folder with 200,000 files. Each is walked in order without a deep stack, and what cannot
// be reached is reported instead of ending the intake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// A walk that recursed once per level would need far more than this for 2,000 levels.
constexpr rlim_t kSmallStack = 512 * 1024;

TEST(FaultMatrixLargeTrees, TwoThousandFoldersDeepAreWalkedInOrderOnASmallStack) {
  const TempDir temp;
  const std::string top = temp.WriteFile("tief/f.txt", "tiefe0@beispiel.de\n");
  std::vector<std::string> files = testing::MakeChain(temp / "tief", "d", 2000, 100, "tiefe");
  if (files.back().size() >= PATH_MAX) GTEST_SKIP() << "the temporary folder is too deep for 2,000 levels";
  files.insert(files.begin(), top);

  const testing::ChildIntake run = testing::TakeInBothWays({temp / "tief"}, testing::SmallStack(120s, kSmallStack));
  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(run.child.signal, 0) << "the intake died (stack overflow?)";
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  // A folder's own file first, then its subfolder: level by level from the top.
  EXPECT_EQ(run.record.reads, files);
  ASSERT_EQ(run.record.addresses.size(), 21u);
  EXPECT_EQ(run.record.addresses.front(), "tiefe0@beispiel.de");
  EXPECT_EQ(run.record.addresses.back(), "tiefe2000@beispiel.de");
  EXPECT_TRUE(run.record.problems.empty());
}

TEST(FaultMatrixLargeTrees, DeeperThanAnyPathReportsTheUnreachablePartAndKeepsTheRest) {
  const TempDir temp;
  const std::string name(100, 'n');
  const int depth = PATH_MAX / 100 + 5;
  temp.MakeFolder("lang");
  const std::vector<std::string> files = testing::MakeChain(temp / "lang", name, depth, 1, "ebene");
  const std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  const testing::ChildIntake run =
      testing::TakeInBothWays({temp / "lang", after}, testing::SmallStack(60s, kSmallStack));
  const int base = ::open((temp / "lang").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  testing::RemoveTreeAt(base, name.c_str());
  ::close(base);

  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report;
  const testing::IntakeRecord& record = run.record;
  EXPECT_EQ(record.outcome, IntakeOutcome::Completed);
  // Everything a path can still name is read, in order; then the rest of the drop.
  std::vector<std::string> reachable;
  for (const std::string& file : files) {
    if (file.size() < PATH_MAX) reachable.push_back(file);
  }
  ASSERT_FALSE(reachable.empty());
  std::vector<std::string> expectedReads = reachable;
  expectedReads.push_back(after);
  EXPECT_EQ(record.reads, expectedReads);
  EXPECT_EQ(record.addresses.back(), "danach@beispiel.de");
  EXPECT_EQ(record.addresses.size(), reachable.size() + 1);
  // The cut is told where it lies: the first folder out of reach (and the file beside it,
  // should that one's name just pass the limit too).
  ASSERT_GE(record.problems.size(), 1u);
  ASSERT_LE(record.problems.size(), 2u);
  bool folderReported = false;
  for (const WalkProblem& problem : record.problems) {
    EXPECT_EQ(problem.kind, WalkProblemKind::PathTooLong);
    EXPECT_GE(problem.path.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(problem.path.rfind(temp / "lang/" + name, 0), 0u);
    if (problem.path.ends_with("/" + name)) folderReported = true;
  }
  EXPECT_TRUE(folderReported);
  EXPECT_TRUE(record.readFailures.empty());
}

TEST(FaultMatrixLargeTrees, TwoHundredThousandFilesInOneFolderAreReadInListingOrder) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("viele");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  constexpr int kFiles = 200000;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%06d", i);
    // Mostly empty; every thousandth holds an address, so the scan order shows in the list.
    testing::WriteFileAt(fd, name, i % 1000 == 0 ? std::string(name) + "@beispiel.de\n" : std::string());
  }
  ::close(fd);

  const testing::ChildIntake run = testing::TakeInBothWays({folder}, testing::SmallStack(240s, kSmallStack));
  ASSERT_FALSE(run.child.timedOut);
  ASSERT_EQ(run.child.exitCode, 0) << run.child.report.substr(0, 2000);

  std::vector<std::string> expectedReads;
  std::vector<std::string> expectedAddresses;
  for (const std::string& name : testing::ListingOrder(folder)) {
    expectedReads.push_back(folder + "/" + name);
    if (std::stoi(name.substr(1)) % 1000 == 0) {
      expectedAddresses.push_back(name + "@beispiel.de");
    }
  }
  ASSERT_EQ(expectedReads.size(), static_cast<std::size_t>(kFiles));
  EXPECT_TRUE(run.record.reads == expectedReads) << "files not read once each in listing order";
  EXPECT_EQ(run.record.addresses, expectedAddresses);
  EXPECT_TRUE(run.record.problems.empty());
}

}  // namespace
}  // namespace quorvex
