// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "util/paths.h"

namespace quorvex {
namespace {

// A folder as the file system knows it, whatever path led there.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const noexcept {
    return std::hash<ino_t>{}(id.inode) * 31u + std::hash<dev_t>{}(id.device);
  }
};

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsSelfOrParent(const char* name) noexcept {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsPassedOver(const char* name, bool withHidden) noexcept {
  if (name[0] == '.' && (!withHidden || IsSelfOrParent(name))) return true;
  return std::strchr(name, '?') != nullptr;
}

// One call of CollectFiles. The pending folders form one explicit stack: a folder's
// subfolders are pushed in listing order once its listing is complete, so the last-listed
// one is walked next, completely, before its elder siblings.
class FolderWalk {
 public:
  FolderWalk(std::vector<std::string>& fileList, const WalkHooks& hooks)
      : fileList_(fileList), hooks_(hooks) {}

  void Run(const std::string& folder) {
    pending_.push_back(folder);
    while (!pending_.empty()) {
      const std::string current = std::move(pending_.back());
      pending_.pop_back();
      ListFolder(current);
      if (hooks_.keepGoing && !hooks_.keepGoing()) return;
    }
  }

 private:
  void Report(WalkProblemKind kind, std::string path, int errorNumber) const {
    if (hooks_.reportProblem) hooks_.reportProblem(WalkProblem{kind, std::move(path), errorNumber});
  }

  // Opens the folder unless the walk has been there already (a link back to an ancestor, or
  // two links to one place), so cycles end.
  DirHandle OpenUnwalked(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      Report(error == ENAMETOOLONG ? WalkProblemKind::PathTooLong : WalkProblemKind::FolderUnlistable,
             folder, error);
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      Report(WalkProblemKind::FolderUnlistable, folder, error);
      return nullptr;
    }
    if (!walked_.insert(FolderId{info.st_dev, info.st_ino}).second) {
      ::close(fd);
      return nullptr;
    }
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
      const int error = errno;
      ::close(fd);
      Report(WalkProblemKind::FolderUnlistable, folder, error);
    }
    return dir;
  }

  enum class EntryKind { RegularFile, File, Folder, Unreadable };

  // d_type answers without a system call on every common file system; only links and file
  // systems that do not fill it in need a look at the entry itself (links followed).
  static EntryKind KindOf(DIR* dir, const dirent& entry, int& error) {
    switch (entry.d_type) {
      case DT_DIR:
        return EntryKind::Folder;
      case DT_LNK:
      case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry.d_name, &info, 0) != 0) {
          error = errno;
          return EntryKind::Unreadable;
        }
        return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::File;
      }
      case DT_REG:
        return EntryKind::RegularFile;
      default:
        return EntryKind::File;
    }
  }

  void ListFolder(const std::string& folder) {
    const DirHandle dir = OpenUnwalked(folder);
    if (!dir) return;
    const std::string prefix = FolderPrefix(folder);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        // What was listed before the failure is kept.
        if (errno != 0) Report(WalkProblemKind::FolderUnlistable, folder, errno);
        return;
      }
      if (IsPassedOver(entry->d_name, hooks_.withHidden)) {
        if (hooks_.passedOver != nullptr && !IsSelfOrParent(entry->d_name)) ++*hooks_.passedOver;
        continue;
      }
      std::string child = prefix;
      child += entry->d_name;
      // Nothing could open it by this path: tell the caller now instead of failing later.
      if (child.size() >= PATH_MAX) {
        Report(WalkProblemKind::PathTooLong, std::move(child), ENAMETOOLONG);
        continue;
      }
      int error = 0;
      const EntryKind kind = KindOf(dir.get(), *entry, error);
      switch (kind) {
        case EntryKind::Folder:
          pending_.push_back(std::move(child));
          break;
        case EntryKind::RegularFile:
        case EntryKind::File:
          fileList_.push_back(std::move(child));
          if (hooks_.listedRegular != nullptr) hooks_.listedRegular->push_back(kind == EntryKind::RegularFile);
          break;
        case EntryKind::Unreadable:
          Report(WalkProblemKind::EntryUnreadable, std::move(child), error);
          break;
      }
    }
  }

  std::vector<std::string>& fileList_;
  const WalkHooks& hooks_;
  std::vector<std::string> pending_;
  std::unordered_set<FolderId, FolderIdHash> walked_;
};

}  // namespace

std::string FolderPrefix(std::string_view folder) {
  std::string prefix(folder);
  if (prefix.empty() || prefix.back() != kPathSeparator) prefix += kPathSeparator;
  return prefix;
}

void CollectFiles(const std::string& folder, bool newList, std::vector<std::string>& fileList,
                  const WalkHooks& hooks) {
  if (newList) {
    fileList.clear();
    if (hooks.listedRegular != nullptr) hooks.listedRegular->clear();
  }
  FolderWalk(fileList, hooks).Run(folder);
}

}  // namespace quorvex
