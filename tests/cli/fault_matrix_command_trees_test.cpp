// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan on trees at the limits (2,000 folders deep, deeper than any path, 200,000 files
// in one folder) and on entries whose permissions refuse it. The walk keeps its order on a
// small stack, what cannot be reached or read is named in German on standard error, the
// exit status is 2, and everything else is still found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "fault_matrix_command.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
using testing::AsTheCommandReports;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::SortedMessages;
using testing::TempDir;

// The command and its threads get this much stack; a walk that recursed per level would not.
constexpr rlim_t kSmallStack = 1024 * 1024;

TEST(FaultMatrixCommand, TwoThousandFoldersDeepArePrintedLevelByLevel) {
  const TempDir temp;
  temp.WriteFile("tief/f.txt", "tiefe0@beispiel.de\n");
  const std::vector<std::string> files = testing::MakeChain(temp / "tief", "d", 2000, 100, "tiefe");
  if (files.back().size() >= PATH_MAX) GTEST_SKIP() << "the temporary folder is too deep for 2,000 levels";
  std::string expected;
  for (int level = 0; level <= 2000; level += 100) expected += "tiefe" + std::to_string(level) + "@beispiel.de\n";

  const ScanRun run = RunScanInChild({temp / "tief"}, testing::SmallStack(120s, kSmallStack));
  ASSERT_FALSE(run.child.timedOut);
  EXPECT_EQ(run.child.signal, 0) << "quorvex-scan died (stack overflow?)";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
}

TEST(FaultMatrixCommand, DeeperThanAnyPathWarnsWhereTheTreeGoesOutOfReach) {
  const TempDir temp;
  const std::string name(100, 'n');
  temp.MakeFolder("lang");
  const std::vector<std::string> files = testing::MakeChain(temp / "lang", name, PATH_MAX / 100 + 5, 1, "ebene");
  const std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  const ScanRun run = RunScanInChild({temp / "lang", after}, testing::SmallStack(60s, kSmallStack));
  const int base = ::open((temp / "lang").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  testing::RemoveTreeAt(base, name.c_str());
  ::close(base);

  ASSERT_FALSE(run.child.timedOut);
  std::string expected;
  for (std::size_t level = 1; level <= files.size() && files[level - 1].size() < PATH_MAX; ++level) {
    expected += "ebene" + std::to_string(level) + "@beispiel.de\n";
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(run.out, expected + "danach@beispiel.de\n");
  const std::string warning = "quorvex-scan: Warnung: Der Pfad '" + temp / "lang/" + name;
  EXPECT_EQ(run.err.rfind(warning, 0), 0u) << run.err.substr(0, 300);
  EXPECT_NE(run.err.find("' ist zu lang und wird übersprungen.\n"), std::string::npos);
  EXPECT_EQ(run.ExitCode(), 2);
}

TEST(FaultMatrixCommand, TwoHundredThousandFilesInOneFolderComeOutInListingOrder) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("viele");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 200000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%06d", i);
    testing::WriteFileAt(fd, name, i % 1000 == 0 ? std::string(name) + "@beispiel.de\n" : std::string());
  }
  ::close(fd);
  std::string expected;
  for (const std::string& name : testing::ListingOrder(folder)) {
    if (std::stoi(name.substr(1)) % 1000 == 0) expected += name + "@beispiel.de\n";
  }

  const ScanRun run = RunScanInChild({folder}, testing::SmallStack(240s, kSmallStack));
  ASSERT_FALSE(run.child.timedOut);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
}

// The command's words for a file it could not read and skipped.
std::string ReadFailureLine(const std::string& path, int errorNumber) {
  return "quorvex-scan: Die Datei " + path +
         " konnte nicht eingelesen werden. Grund: " +
         DescribeErrorNumber(errorNumber) + " Die Datei wird ausgelassen.\n";
}

std::string FolderWarning(const std::string& path, int errorNumber) {
  return "quorvex-scan: Warnung: Das Verzeichnis '" + path + "' kann nicht gelesen werden und wird übersprungen. " +
         DescribeErrorNumber(errorNumber) + "\n";
}

TEST(FaultMatrixCommand, RefusedEntriesInAFolderAreNamedInGermanAndTheRestIsFound) {
  const testing::LockedTree tree;
  const ScanRun run = RunScanInChild({"--sort", tree.folder, tree.after}, testing::WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(run.out, "danach@beispiel.de\noffen@beispiel.de\n");
  std::vector<std::string> expected{ReadFailureLine(tree.locked, EACCES), ReadFailureLine(tree.behindListOnly, EACCES),
                                    FolderWarning(tree.lockedFolder, EACCES)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedMessages(run.err), expected);
  EXPECT_EQ(run.ExitCode(), 2);
}

TEST(FaultMatrixCommand, RefusedPathsGivenDirectlyAreNamedInGerman) {
  const testing::LockedTree tree;
  const ScanRun run = RunScanInChild({tree.locked, tree.lockedFolder, tree.hidden, tree.after}, testing::WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(run.out, "danach@beispiel.de\n");
  EXPECT_EQ(run.err, ReadFailureLine(tree.locked, EACCES) + FolderWarning(tree.lockedFolder, EACCES) +
                         AsTheCommandReports(PathUnreadableMessage(tree.hidden) + " Grund: Zugriff verweigert."));
  EXPECT_EQ(run.ExitCode(), 2);
}

}  // namespace
}  // namespace quorvex
