// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "fault_matrix_trees.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "util/unique_fd.h"

namespace quorvex::testing {

namespace fs = std::filesystem;

void WriteFileAt(int folderFd, const std::string& name, std::string_view contents) {
  const UniqueFd fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.Valid()) throw std::runtime_error("cannot create " + name);
  WriteAll(fd.Get(), contents);
}

std::vector<std::string> MakeChain(const std::string& base, const std::string& name, int depth, int every,
                                   const std::string& tag) {
  std::vector<std::string> files;
  UniqueFd fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) throw std::runtime_error("cannot open " + base);
  std::string path = base;
  for (int level = 1; level <= depth; ++level) {
    if (::mkdirat(fd.Get(), name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
    fd = UniqueFd(::openat(fd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) throw std::runtime_error("openat failed at level " + std::to_string(level));
    path += "/" + name;
    if (level % every == 0) {
      WriteFileAt(fd.Get(), "f.txt", tag + std::to_string(level) + "@beispiel.de\n");
      files.push_back(path + "/f.txt");
    }
  }
  return files;
}

void RemoveTreeAt(int parentFd, const char* name) {
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ::unlinkat(parentFd, name, 0);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string child = entry->d_name;
    if (child != "." && child != "..") names.push_back(child);
  }
  for (const std::string& child : names) RemoveTreeAt(::dirfd(dir), child.c_str());
  ::closedir(dir);
  ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

std::vector<std::string> ListingOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("cannot list " + folder);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

void MakeSparseFile(const std::string& path, off_t size, std::string_view head, std::string_view tail) {
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.Valid() || ::ftruncate(fd.Get(), size) != 0) throw std::runtime_error("cannot make " + path);
  if (::pwrite(fd.Get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
      ::pwrite(fd.Get(), tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) !=
          static_cast<ssize_t>(tail.size())) {
    throw std::runtime_error("cannot write into " + path);
  }
}

std::string MakeEmptyFolderTree(const TempDir& temp, std::string_view name) {
  for (int branch = 0; branch < 20; ++branch) {
    std::string path = std::string(name) + "/zweig" + std::to_string(branch);
    for (int level = 0; level < 10; ++level) path += "/ebene" + std::to_string(level);
    temp.MakeFolder(path);
  }
  return temp / name;
}

LinkTree::LinkTree() {
  fs::create_directory_symlink(folder, temp / "D/sub/tief/zurueck");  // the tree inside itself
  fs::create_directory_symlink("..", temp / "D/sub/hoch");
  fs::create_directory_symlink(".", temp / "D/sub/selbst");
  fs::create_symlink(temp / "D/kreis2", temp / "D/kreis1");
  fs::create_symlink(temp / "D/kreis1", temp / "D/kreis2");
  fs::create_symlink(temp / "D/fehlt.txt", temp / "D/kaputt");
}

LockedTree::LockedTree() {
  ::chmod(temp.Path().c_str(), 0755);
  ::chmod(folder.c_str(), 0755);
  for (const std::string& file : {open, after, hidden, behindListOnly}) ::chmod(file.c_str(), 0644);
  ::chmod(locked.c_str(), 0);
  ::chmod(lockedFolder.c_str(), 0);
  ::chmod(listOnly.c_str(), 0444);
}

}  // namespace quorvex::testing
