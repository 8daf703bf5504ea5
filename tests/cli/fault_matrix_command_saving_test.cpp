// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan -o where the list cannot go: a folder that does not exist, a path that is a
// folder, a device that takes nothing, a full file system, a read-only file system, a folder the user may not
// write to. Each is told in German on standard error, naming the path and the reason, with
// exit status 2, and the file that was there before stays as it was. A read-only list file is
// replaced, as the window does. The file systems are small tmpfs mounts that only the
// command's child sees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>

#include "fault_matrix_command.h"
#include "fault_matrix_save_targets.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

using testing::RunScanInChild;
using testing::ScanRun;
using testing::TempDir;

TEST(FaultMatrixCommand, ListFileThatCannotBeWrittenIsToldAndTheOldOneStays) {
  // Enough addresses that the list is larger than what a full 64 KiB tmpfs can still take.
  std::string mail;
  std::string expectedList;
  for (int i = 0; i < 2000; ++i) mail += "nutzer" + std::to_string(i) + "@beispiel.de\n";
  for (int i = 1999; i >= 0; --i) expectedList += "nutzer" + std::to_string(i) + "@beispiel.de\r\n";
  // Beside the targets, not among them, so it does not count as something left behind.
  const TempDir inputs;
  ::chmod(inputs.Path().c_str(), 0755);
  const std::string input = inputs.WriteFile("post.txt", mail);
  ::chmod(input.c_str(), 0644);

  const TempDir temp;
  for (const testing::SaveTarget& target : testing::MakeSaveTargets(temp)) {
    SCOPED_TRACE(target.name);
    const std::string path = target.path;
    const ScanRun run =
        RunScanInChild({"-o", path, input}, target.settings, [path] { return testing::LookAt(path).Serialize(); });
    if (run.child.unsupported) {
      std::cout << "not tried here (no mount or no way to give up root): " << target.name << "\n";
      continue;
    }
    ASSERT_FALSE(run.child.timedOut);
    EXPECT_EQ(run.out, "");
    if (target.errorNumber == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.ExitCode(), 0);
    } else {
      const std::string start = "quorvex-scan: Die Datei '" + path + "' konnte nicht geschrieben werden (";
      EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
      // The window refuses to replace a device; the command writes to it as a stream, and
      // /dev/full takes nothing.
      const int errorNumber = target.path == "/dev/full" ? ENOSPC : target.errorNumber;
      EXPECT_TRUE(run.err.ends_with("): " + DescribeErrorNumber(errorNumber) + "\n")) << run.err;
      EXPECT_EQ(run.ExitCode(), 2);
    }
    testing::ExpectLeftovers(target, testing::SaveLeftovers::Parse(run.afterwards), expectedList);
  }
  EXPECT_FALSE(std::filesystem::exists(temp / "fehlt"));
  EXPECT_EQ(testing::ReadFileBytes(temp / "ordner/drin.txt"), "bleibt");
}

}  // namespace
}  // namespace quorvex
