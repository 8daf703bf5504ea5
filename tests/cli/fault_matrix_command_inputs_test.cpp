// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan on awkward input: special files, links in circles, odd file names, empty files
// and empty trees. Nothing hangs, every real address is printed once, and every skipped
// entry is named on standard error, in German.
#include <gtest/gtest.h>

#include <algorithm>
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

// A pipe or a device named on the command line is read as a stream (see stream_input_test);
// inside a walked folder, pipes, sockets and devices are passed over, and so is a socket named
// directly, which can be no stream to read.
TEST(FaultMatrixCommand, SocketAndSpecialFilesInAFolderArePassedOverWithoutWaiting) {
  const testing::SpecialFilesTree tree;

  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ScanRun run = RunScanInChild({"--jobs", jobs, tree.socket, tree.folder, tree.after}, testing::Watchdog(30s));
    ASSERT_FALSE(run.child.timedOut) << "quorvex-scan hung on a special file";
    EXPECT_EQ(run.out, "echt@beispiel.de\ndanach@beispiel.de\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.ExitCode(), 0);
  }
}

TEST(FaultMatrixCommand, LinkCyclesEndAndEveryRealFileCountsOnce) {
  const testing::LinkTree tree;
  const TempDir& temp = tree.temp;
  const ScanRun run = RunScanInChild({"--sort", tree.folder}, testing::Watchdog(30s));
  ASSERT_FALSE(run.child.timedOut) << "the walk went round in circles";
  EXPECT_EQ(run.out, "innen@beispiel.de\noben@beispiel.de\nunten@beispiel.de\n");
  const auto warning = [](const std::string& path, int errorNumber) {
    return "quorvex-scan: Warnung: Der Eintrag '" + path + "' kann nicht untersucht werden und wird übersprungen. " +
           DescribeErrorNumber(errorNumber) + "\n";
  };
  EXPECT_EQ(SortedMessages(run.err), (std::vector<std::string>{warning(temp / "D/kaputt", ENOENT),
                                                               warning(temp / "D/kreis1", ELOOP),
                                                               warning(temp / "D/kreis2", ELOOP)}));
  EXPECT_EQ(run.ExitCode(), 2);  // addresses found, but entries were skipped: 2 wins
}

TEST(FaultMatrixCommand, OddNamesAreScannedByteForByteAndOnlyAQuestionMarkIsRefused) {
  const testing::OddNames names;

  // In a folder: the "?" and "." names are passed over without a word.
  const ScanRun walked = RunScanInChild({"--sort", names.folder}, testing::Watchdog(30s));
  EXPECT_EQ(walked.out, "latin@beispiel.de\nzeilen@beispiel.de\n");
  EXPECT_EQ(walked.err, "");
  EXPECT_EQ(walked.ExitCode(), 0);

  // Given directly: only the "?" is refused, with the window's message.
  const ScanRun given =
      RunScanInChild({names.latin1, names.twoLines, names.question, names.dotFile}, testing::Watchdog(30s));
  EXPECT_EQ(given.out, "latin@beispiel.de\nzeilen@beispiel.de\npunkt@beispiel.de\n");
  EXPECT_EQ(given.err, AsTheCommandReports(PathInvalidMessage(names.question)));
  EXPECT_EQ(given.ExitCode(), 2);
}

TEST(FaultMatrixCommand, EmptyFileAndTreeOfEmptyFoldersFindNothingQuietly) {
  const TempDir temp;
  const std::string empty = temp.WriteFile("leer.txt", "");
  const std::string tree = testing::MakeEmptyFolderTree(temp, "Baum");
  const ScanRun run = RunScanInChild({empty, tree}, testing::Watchdog(30s));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 1);
}

}  // namespace
}  // namespace quorvex
