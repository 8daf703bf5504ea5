// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Saving the list where it cannot go: a folder that does not exist, a path that is a folder,
// a device, a full file system, a read-only file system, a folder the user may not write to.
// Each failure is raised with a German message naming the path and the reason, and the file
// that was there before stays as it was. A read-only file is replaced, as the window always
// did. The file systems are small tmpfs mounts in a mount namespace of a child of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "fault_matrix_save_targets.h"
#include "fault_matrix_support.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

using testing::TempDir;

constexpr char kField = '\x1f';

struct SaveOutcome {
  bool failed = false;
  int errorNumber = 0;
  std::string message;
  testing::SaveLeftovers leftovers;
};

// Tries the save in the child and sends back what came of it and what it left behind.
int TrySave(int reportFd, const std::string& path, std::string_view contents) {
  SaveOutcome outcome;
  try {
    WriteWholeFile(path, contents);
  } catch (const FileWriteError& error) {
    outcome.failed = true;
    outcome.errorNumber = error.ErrorNumber();
    outcome.message = error.what();
  }
  testing::WriteAll(reportFd, std::to_string(outcome.failed) + kField + std::to_string(outcome.errorNumber) + kField +
                                  outcome.message + kField + testing::LookAt(path).Serialize());
  return 0;
}

SaveOutcome ParseOutcome(std::string_view report) {
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const std::size_t end = report.find(kField);
    if (end == std::string_view::npos) throw std::runtime_error("broken report: " + std::string(report));
    field = report.substr(0, end);
    report.remove_prefix(end + 1);
  }
  return SaveOutcome{fields[0] == "1", std::stoi(std::string(fields[1])), std::string(fields[2]),
                     testing::SaveLeftovers::Parse(report)};
}

TEST(FaultMatrixSaving, EachFailureIsToldAndTheOldFileStays) {
  const TempDir temp;
  const std::string newList(32 * 1024, 'n');  // more than a full 64 KiB tmpfs can still take

  for (const testing::SaveTarget& target : testing::MakeSaveTargets(temp)) {
    SCOPED_TRACE(target.name);
    const testing::ChildOutcome child =
        testing::RunInChild([&](int reportFd) { return TrySave(reportFd, target.path, newList); }, target.settings);
    if (child.unsupported) {
      std::cout << "not tried here (no mount or no way to give up root): " << target.name << "\n";
      continue;
    }
    ASSERT_EQ(child.exitCode, 0) << child.report;
    const SaveOutcome outcome = ParseOutcome(child.report);
    EXPECT_EQ(outcome.failed, target.errorNumber != 0);
    EXPECT_EQ(outcome.errorNumber, target.errorNumber) << outcome.message;
    if (target.errorNumber != 0) {
      EXPECT_NE(outcome.message.find("'" + target.path + "'"), std::string::npos) << outcome.message;
      EXPECT_NE(outcome.message.find(DescribeErrorNumber(target.errorNumber)), std::string::npos) << outcome.message;
    }
    testing::ExpectLeftovers(target, outcome.leftovers, newList);
  }
  EXPECT_FALSE(std::filesystem::exists(temp / "fehlt"));
  EXPECT_EQ(testing::ReadFileBytes(temp / "ordner/drin.txt"), "bleibt");
}

}  // namespace
}  // namespace quorvex
