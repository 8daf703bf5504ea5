// quorvex-scan -o where the list cannot go: a folder that does not exist, a path that is a
// folder, a device, a full file system, a read-only file system, a folder the user may not
// write to. Each is told in German on standard error, naming the path and the reason, with
// exit status 2, and the file that was there before stays as it was. A read-only list file is
// replaced, as the window does. The file systems are small tmpfs mounts that only the
// command's child sees.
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

#include "fault_matrix_command.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::TempDir;

constexpr std::string_view kOldList = "alte@beispiel.de\r\n";

bool MountSmallFileSystem(const std::string& folder) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("quorvex-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
}

void WriteOldList(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  testing::WriteAll(fd, kOldList);
  ::close(fd);
}

void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/fueller").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

// The bytes at the path and the names beside it, as the command left them.
testing::Afterwards Look(const std::string& path) {
  return [path] {
    std::error_code ignored;
    std::string seen = fs::is_regular_file(path, ignored) ? testing::ReadFileBytes(path) : "(none)";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) seen += "|" + name;
    return seen;
  };
}

struct SaveCase {
  const char* name;
  std::string path;
  testing::ChildSettings settings;
  int errorNumber;       // 0: the save must succeed
  std::string leftOver;  // the bytes at the path afterwards, then "|" and each name beside it
};

TEST(FaultMatrixCommand, ListFileThatCannotBeWrittenIsToldAndTheOldOneStays) {
  const TempDir temp;
  ::chmod(temp.Path().c_str(), 0755);
  // Enough addresses that the list is larger than what a full 64 KiB tmpfs can still take.
  std::string mail;
  std::string expectedList;
  for (int i = 0; i < 2000; ++i) mail += "nutzer" + std::to_string(i) + "@beispiel.de\n";
  for (int i = 1999; i >= 0; --i) expectedList += "nutzer" + std::to_string(i) + "@beispiel.de\r\n";
  const std::string input = temp.WriteFile("post.txt", mail);
  ::chmod(input.c_str(), 0644);

  temp.WriteFile("ordner/drin.txt", "bleibt");
  const std::string full = temp.MakeFolder("voll");
  const std::string readOnlyMount = temp.MakeFolder("nurlesbar");
  const std::string closedFolder = temp.MakeFolder("zu");
  WriteOldList(closedFolder + "/liste.txt");
  ::chmod(closedFolder.c_str(), 0555);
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
      {"folder missing", temp / "fehlt/liste.txt", {}, ENOENT, "(none)"},
      {"path is a folder", temp / "ordner", {}, EISDIR, "(none)|eigen|nurlesbar|ordner|post.txt|voll|zu"},
      {"device", "/dev/full", {}, EINVAL, ""},
      {"file system full", full + "/liste.txt", fullSystem, ENOSPC, old + "|fueller|liste.txt"},
      {"file system read-only", readOnlyMount + "/liste.txt", readOnlySystem, EROFS, old + "|liste.txt"},
      {"folder not writable", closedFolder + "/liste.txt", asNobody, EACCES, old + "|liste.txt"},
      {"read-only file", ownFolder + "/liste.txt", asNobody, 0, expectedList + "|liste.txt"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanRun run = RunScanInChild({"-o", c.path, input}, c.settings, Look(c.path));
    if (run.child.unsupported) {
      std::cout << "not tried here (no mount or no way to give up root): " << c.name << "\n";
      continue;
    }
    ASSERT_FALSE(run.child.timedOut);
    EXPECT_EQ(run.out, "");
    if (c.errorNumber == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.ExitCode(), 0);
    } else {
      const std::string start = "quorvex-scan: Die Datei '" + c.path + "' konnte nicht geschrieben werden (";
      EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
      EXPECT_TRUE(run.err.ends_with("): " + DescribeErrorNumber(c.errorNumber) + "\n")) << run.err;
      EXPECT_EQ(run.ExitCode(), 2);
    }
    if (!c.leftOver.empty()) {
      EXPECT_TRUE(run.afterwards == c.leftOver) << "left behind: " << run.afterwards.substr(0, 200);
    }
  }
  EXPECT_FALSE(fs::exists(temp / "fehlt"));
  EXPECT_EQ(testing::ReadFileBytes(temp / "ordner/drin.txt"), "bleibt");
}

}  // namespace
}  // namespace quorvex
