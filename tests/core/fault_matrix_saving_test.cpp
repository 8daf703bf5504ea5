// Saving the list where it cannot go: a folder that does not exist, a path that is a folder,
// a device, a full file system, a read-only file system, a folder the user may not write to.
// Each failure is raised with a German message naming the path and the reason, and the file
// that was there before stays as it was. A read-only file is replaced, as the window always
// did. The file systems are small tmpfs mounts in a mount namespace of a child of their own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr std::string_view kOldList = "alte@beispiel.de\r\n";
constexpr char kField = '\x1f';

// A tmpfs of 64 KiB at folder, seen only by this child and gone with it.
bool MountSmallFileSystem(const std::string& folder) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("quorvex-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
}

void WriteOldList(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  testing::WriteAll(fd, kOldList);
  ::close(fd);
}

// Writes filler until the file system refuses more.
void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/fueller").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

struct SaveOutcome {
  bool failed = false;
  int errorNumber = 0;
  std::string message;
  std::string afterwards;  // the bytes at the path afterwards, or "(none)"
  std::vector<std::string> entries;  // of the path's folder afterwards
};

// Tries the save in the child and sends back what came of it.
int TrySave(int reportFd, const std::string& path, std::string_view contents) {
  SaveOutcome outcome;
  try {
    WriteWholeFile(path, contents);
  } catch (const FileWriteError& error) {
    outcome.failed = true;
    outcome.errorNumber = error.ErrorNumber();
    outcome.message = error.what();
  }
  std::string report = std::to_string(outcome.failed) + kField + std::to_string(outcome.errorNumber) + kField +
                       outcome.message + kField;
  std::error_code ignored;
  if (fs::is_regular_file(path, ignored)) {
    report += testing::ReadFileBytes(path);
  } else {
    report += "(none)";
  }
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ignored)) {
    report += kField + entry.path().filename().string();
  }
  testing::WriteAll(reportFd, report);
  return 0;
}

SaveOutcome ParseOutcome(const std::string& report) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find(kField, start)) != std::string::npos; start = end + 1) {
    fields.push_back(report.substr(start, end - start));
  }
  fields.push_back(report.substr(start));
  if (fields.size() < 4) throw std::runtime_error("broken report: " + report);
  SaveOutcome outcome{fields[0] == "1", std::stoi(fields[1]), fields[2], fields[3], {}};
  outcome.entries.assign(fields.begin() + 4, fields.end());
  std::sort(outcome.entries.begin(), outcome.entries.end());
  return outcome;
}

struct SaveCase {
  const char* name;
  std::string path;
  testing::ChildSettings settings;
  int errorNumber;                    // 0: the save must succeed
  std::string afterwards;             // the bytes at the path afterwards
  std::vector<std::string> entries;   // the folder afterwards, sorted
};

TEST(FaultMatrixSaving, EachFailureIsToldAndTheOldFileStays) {
  const TempDir temp;
  ::chmod(temp.Path().c_str(), 0755);
  const std::string newList(32 * 1024, 'n');  // more than a full 64 KiB tmpfs can still take

  temp.WriteFile("ordner/drin.txt", "bleibt");
  const std::string full = temp.MakeFolder("voll");
  const std::string readOnlyMount = temp.MakeFolder("nurlesbar");
  // A folder only root may write to, holding an old list anyone may read.
  const std::string closedFolder = temp.MakeFolder("zu");
  WriteOldList(closedFolder + "/liste.txt");
  ::chmod(closedFolder.c_str(), 0555);
  // A folder nobody owns, with a read-only old list in it.
  const std::string ownFolder = temp.MakeFolder("eigen");
  WriteOldList(ownFolder + "/liste.txt");
  ::chmod((ownFolder + "/liste.txt").c_str(), 0444);
  ::chown(ownFolder.c_str(), 65534, 65534);
  ::chown((ownFolder + "/liste.txt").c_str(), 65534, 65534);

  testing::ChildSettings fullSystem;
  fullSystem.prepare = [full] {
    if (!MountSmallFileSystem(full)) return false;
    WriteOldList(full + "/liste.txt");
    FillUp(full);
    return true;
  };
  testing::ChildSettings readOnlySystem;
  readOnlySystem.prepare = [readOnlyMount] {
    if (!MountSmallFileSystem(readOnlyMount)) return false;
    WriteOldList(readOnlyMount + "/liste.txt");
    return ::mount(nullptr, readOnlyMount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  };
  testing::ChildSettings asNobody;
  asNobody.privileges = testing::Privileges::Nobody;

  const std::string old(kOldList);
  const SaveCase cases[] = {
      {"folder missing", temp / "fehlt/liste.txt", {}, ENOENT, "(none)", {}},
      {"path is a folder", temp / "ordner", {}, EISDIR, "(none)", {"eigen", "nurlesbar", "ordner", "voll", "zu"}},
      {"device", "/dev/full", {}, EINVAL, "(none)", {}},
      {"file system full", full + "/liste.txt", fullSystem, ENOSPC, old, {"fueller", "liste.txt"}},
      {"file system read-only", readOnlyMount + "/liste.txt", readOnlySystem, EROFS, old, {"liste.txt"}},
      {"folder not writable", closedFolder + "/liste.txt", asNobody, EACCES, old, {"liste.txt"}},
      {"read-only file", ownFolder + "/liste.txt", asNobody, 0, newList, {"liste.txt"}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ChildOutcome child =
        testing::RunInChild([&](int reportFd) { return TrySave(reportFd, c.path, newList); }, c.settings);
    if (child.unsupported) {
      std::cout << "not tried here (no mount or no way to give up root): " << c.name << "\n";
      continue;
    }
    ASSERT_EQ(child.exitCode, 0) << child.report;
    const SaveOutcome outcome = ParseOutcome(child.report);
    EXPECT_EQ(outcome.failed, c.errorNumber != 0);
    EXPECT_EQ(outcome.errorNumber, c.errorNumber) << outcome.message;
    if (c.errorNumber != 0) {
      EXPECT_NE(outcome.message.find("'" + c.path + "'"), std::string::npos) << outcome.message;
      EXPECT_NE(outcome.message.find(DescribeErrorNumber(c.errorNumber)), std::string::npos) << outcome.message;
    }
    EXPECT_TRUE(outcome.afterwards == c.afterwards) << "the bytes at the path changed: " << outcome.afterwards.size()
                                                    << " bytes";
    // No temporary file left behind, nothing else created.
    if (c.path != "/dev/full" && c.errorNumber != ENOENT) {
      EXPECT_EQ(outcome.entries, c.entries);
    }
  }
  EXPECT_FALSE(fs::exists(temp / "fehlt"));
  EXPECT_EQ(testing::ReadFileBytes(temp / "ordner/drin.txt"), "bleibt");
}

}  // namespace
}  // namespace quorvex
