// quorvex-scan on awkward input: special files, links in circles, odd file names, empty files
// and empty trees. Nothing hangs, every real address is printed once, and every skipped
// entry is named on standard error, in German.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "fault_matrix_command.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::AsTheCommandReports;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::SortedMessages;
using testing::TempDir;

testing::ChildSettings Watchdog(int seconds) {
  testing::ChildSettings settings;
  settings.timeout = std::chrono::seconds(seconds);
  return settings;
}

TEST(FaultMatrixCommand, PipeSocketAndDeviceArePassedOverWithoutWaiting) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  temp.WriteFile("D/echt.txt", "echt@beispiel.de\n");
  const testing::LivePipe pipeInFolder(temp / "D/pipe");
  testing::MakeSocketAt(temp / "D/sock");
  testing::MakeEndlessDeviceAt(temp / "D/geraet");
  const testing::LivePipe pipe(temp / "pipe");
  const std::string socket = testing::MakeSocketAt(temp / "sock");
  const std::string device = testing::MakeEndlessDeviceAt(temp / "geraet");
  const std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ScanRun run = RunScanInChild({"--jobs", jobs, pipe.Path(), socket, device, folder, after}, Watchdog(30));
    ASSERT_FALSE(run.child.timedOut) << "quorvex-scan hung on a special file";
    EXPECT_EQ(run.out, "echt@beispiel.de\ndanach@beispiel.de\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.ExitCode(), 0);
  }
}

TEST(FaultMatrixCommand, LinkCyclesEndAndEveryRealFileCountsOnce) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  temp.WriteFile("D/oben.txt", "oben@beispiel.de\n");
  temp.WriteFile("D/sub/innen.txt", "innen@beispiel.de\n");
  fs::create_directory_symlink(folder, temp / "D/sub/zurueck");
  fs::create_directory_symlink("..", temp / "D/sub/hoch");
  fs::create_symlink(temp / "D/kreis2", temp / "D/kreis1");
  fs::create_symlink(temp / "D/kreis1", temp / "D/kreis2");
  fs::create_symlink(temp / "D/fehlt.txt", temp / "D/kaputt");

  const ScanRun run = RunScanInChild({"--sort", folder}, Watchdog(30));
  ASSERT_FALSE(run.child.timedOut) << "the walk went round in circles";
  EXPECT_EQ(run.out, "innen@beispiel.de\noben@beispiel.de\n");
  const auto warning = [](const std::string& path, int errorNumber) {
    return "quorvex-scan: Warnung: Der Eintrag '" + path + "' kann nicht untersucht werden und wird übersprungen.\n" +
           DescribeErrorNumber(errorNumber) + "\n";
  };
  EXPECT_EQ(SortedMessages(run.err), (std::vector<std::string>{warning(temp / "D/kaputt", ENOENT),
                                                               warning(temp / "D/kreis1", ELOOP),
                                                               warning(temp / "D/kreis2", ELOOP)}));
  EXPECT_EQ(run.ExitCode(), 2);  // addresses found, but entries were skipped: 2 wins
}

TEST(FaultMatrixCommand, OddNamesAreScannedByteForByteAndOnlyAQuestionMarkIsRefused) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  const std::string latin1 = temp.WriteFile("D/M\xfcller-\xff.txt", "latin@beispiel.de\n");
  const std::string twoLines = temp.WriteFile("D/zwei\nzeilen.txt", "zeilen@beispiel.de\n");
  const std::string question = temp.WriteFile("D/frage?.txt", "frage@beispiel.de\n");
  const std::string dotFile = temp.WriteFile("D/.profil", "punkt@beispiel.de\n");
  temp.WriteFile("D/.cache/drin.txt", "cache@beispiel.de\n");

  // In a folder: the "?" and "." names are passed over without a word.
  const ScanRun walked = RunScanInChild({"--sort", folder}, Watchdog(30));
  EXPECT_EQ(walked.out, "latin@beispiel.de\nzeilen@beispiel.de\n");
  EXPECT_EQ(walked.err, "");
  EXPECT_EQ(walked.ExitCode(), 0);

  // Given directly: only the "?" is refused, with the window's message.
  const ScanRun given = RunScanInChild({latin1, twoLines, question, dotFile}, Watchdog(30));
  EXPECT_EQ(given.out, "latin@beispiel.de\nzeilen@beispiel.de\npunkt@beispiel.de\n");
  EXPECT_EQ(given.err, AsTheCommandReports(PathInvalidMessage(question)));
  EXPECT_EQ(given.ExitCode(), 2);
}

TEST(FaultMatrixCommand, EmptyFileAndTreeOfEmptyFoldersFindNothingQuietly) {
  const TempDir temp;
  const std::string empty = temp.WriteFile("leer.txt", "");
  for (int branch = 0; branch < 20; ++branch) {
    std::string path = "Baum/zweig" + std::to_string(branch);
    for (int level = 0; level < 10; ++level) path += "/ebene" + std::to_string(level);
    temp.MakeFolder(path);
  }
  const ScanRun run = RunScanInChild({empty, temp / "Baum"}, Watchdog(30));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 1);
}

}  // namespace
}  // namespace quorvex
