// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "fault_matrix_save_targets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "util/unique_fd.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kField = '\x1f';

// A tmpfs of 64 KiB at folder, seen only by this child and gone with it.
bool MountSmallFileSystem(const std::string& folder) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("quorvex-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
}

void WriteOldList(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  WriteAll(fd.Get(), kOldList);
}

// Writes filler until the file system refuses more.
void FillUp(const std::string& folder) {
  const UniqueFd fd(::open((folder + "/fueller").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const std::string block(4096, 'f');
  while (::write(fd.Get(), block.data(), block.size()) > 0) {
  }
}

}  // namespace

std::string SaveLeftovers::Serialize() const {
  std::string text = bytes;
  for (const std::string& entry : entries) text += kField + entry;
  return text;
}

SaveLeftovers SaveLeftovers::Parse(std::string_view text) {
  SaveLeftovers leftovers;
  std::size_t end = text.find(kField);
  leftovers.bytes = text.substr(0, end);
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = text.find(kField, start);
    leftovers.entries.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
  }
  return leftovers;
}

SaveLeftovers LookAt(const std::string& path) {
  SaveLeftovers leftovers;
  std::error_code ignored;
  leftovers.bytes = fs::is_regular_file(path, ignored) ? ReadFileBytes(path) : "(none)";
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ignored)) {
    leftovers.entries.push_back(entry.path().filename().string());
  }
  std::sort(leftovers.entries.begin(), leftovers.entries.end());
  return leftovers;
}

std::vector<SaveTarget> MakeSaveTargets(const TempDir& temp) {
  ::chmod(temp.Path().c_str(), 0755);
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

  ChildSettings fullSystem;
  fullSystem.prepare = [full] {
    if (!MountSmallFileSystem(full)) return false;
    WriteOldList(full + "/liste.txt");
    FillUp(full);
    return true;
  };
  ChildSettings readOnlySystem;
  readOnlySystem.prepare = [readOnlyMount] {
    if (!MountSmallFileSystem(readOnlyMount)) return false;
    WriteOldList(readOnlyMount + "/liste.txt");
    return ::mount(nullptr, readOnlyMount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  };

  // The device's folder holds whatever the system put there, so its names are not compared.
  return {
      {"folder missing", temp / "fehlt/liste.txt", {}, ENOENT, false, true, {}},
      {"path is a folder", temp / "ordner", {}, EISDIR, false, true, {"eigen", "nurlesbar", "ordner", "voll", "zu"}},
      {"device", "/dev/full", {}, EINVAL, false, false, {}},
      {"file system full", full + "/liste.txt", fullSystem, ENOSPC, true, true, {"fueller", "liste.txt"}},
      {"file system read-only", readOnlyMount + "/liste.txt", readOnlySystem, EROFS, true, true, {"liste.txt"}},
      {"folder not writable", closedFolder + "/liste.txt", WithoutRoot(), EACCES, true, true, {"liste.txt"}},
      {"read-only file", ownFolder + "/liste.txt", WithoutRoot(), 0, false, true, {"liste.txt"}},
  };
}

void ExpectLeftovers(const SaveTarget& target, const SaveLeftovers& seen, std::string_view newList) {
  const std::string expected = target.errorNumber == 0 ? std::string(newList)
                               : target.oldListStays   ? std::string(kOldList)
                                                       : std::string("(none)");
  // Not EXPECT_EQ: a failure would print both lists whole.
  EXPECT_TRUE(seen.bytes == expected) << "the bytes at the path are not as expected: " << seen.bytes.size()
                                      << " bytes, starting " << seen.bytes.substr(0, 80);
  if (target.entriesFixed) {
    EXPECT_EQ(seen.entries, target.entries) << "a temporary file left behind, or something else created";
  }
}

}  // namespace quorvex::testing
