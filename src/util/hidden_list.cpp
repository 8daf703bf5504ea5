// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/hidden_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_set>

#include "util/paths.h"
#include "util/unique_fd.h"

namespace quorvex {

namespace {

constexpr std::string_view kHiddenListName = ".hidden";

// What tells one state of a ".hidden" file from another without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileIdentity Of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

struct HiddenListCache {
  bool valid = false;
  std::string folder;
  FileIdentity identity;
  std::unordered_set<std::string> names;
};

thread_local HiddenListCache cache;

std::string HiddenListPath(std::string_view folder) {
  return WithTrailingBackslash(folder) + std::string(kHiddenListName);
}

// One name per line; a Windows line end and empty lines are tolerated.
std::unordered_set<std::string> ParseNames(std::string_view contents) {
  std::unordered_set<std::string> names;
  while (!contents.empty()) {
    const auto end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) names.emplace(line);
  }
  return names;
}

// Reads the list into the cache. False when it cannot be read; the cache is then invalid.
bool LoadHiddenList(std::string_view folder, const std::string& listPath) {
  cache.valid = false;
  // O_NONBLOCK: a ".hidden" swapped for a pipe after the stat must not hang the scan.
  UniqueFd fd(::open(listPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) return false;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  std::string contents;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  cache.names = ParseNames(contents);
  cache.folder.assign(folder);
  cache.identity = FileIdentity::Of(info);
  cache.valid = true;
  return true;
}

}  // namespace

std::string_view FolderPart(std::string_view path) noexcept {
  const auto lastSeparator = path.rfind(kPathSeparator);
  if (lastSeparator == std::string_view::npos) return ".";
  if (lastSeparator == 0) return path.substr(0, 1);
  return path.substr(0, lastSeparator);
}

bool IsListedAsHidden(std::string_view folder, std::string_view name) noexcept {
  try {
    const std::string listPath = HiddenListPath(folder);
    struct stat info {};
    if (::stat(listPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const bool cached =
        cache.valid && cache.folder == folder && cache.identity == FileIdentity::Of(info);
    if (!cached && !LoadHiddenList(folder, listPath)) return false;
    return cache.names.contains(std::string(name));
  } catch (...) {
    // Out of memory for the list: better to scan a hidden file than to lose a visible one.
    cache.valid = false;
    return false;
  }
}

}  // namespace quorvex
