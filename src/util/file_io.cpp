// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "util/hidden_list.h"
#include "util/message_text.h"
#include "util/messages.h"
#include "util/paths.h"
#include "util/readable_file.h"
#include "util/temp_file.h"
#include "util/unique_fd.h"
#include "util/visible_bytes.h"
#include "util/write_fully.h"

namespace quorvex {

namespace {

// A C path stops at the first NUL: such a name would silently point at another file.
bool UsableAsPath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// A NUL inside the name would cut the message short where what() is read as a C string, a
// line break would split it; such bytes are shown as escapes.
std::string Quoted(std::string_view path) { return "'" + VisibleBytes(path) + "'"; }

[[noreturn]] void Fail(const std::string& path, int errorNumber, const std::string& step) {
  throw FileWriteError(path, errorNumber,
                       FormatMessageText(text::kWriteFailedTemplate,
                                         {Quoted(path), step, DescribeErrorNumber(errorNumber)}));
}

// The file that a write to path really changes: a link is followed to the file it names, so
// saving over a link updates that file instead of replacing the link.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  // A dangling link has nothing to update; it is replaced like any other name.
  return resolved ? std::string(resolved.get()) : path;
}

void WriteAll(int fd, std::string_view contents, const std::string& path,
              const std::string& tempPath) {
  int errorNumber = 0;
  if (!WriteFully(fd, contents, errorNumber)) {
    // Nothing written without a reason: the file system had no room left.
    Fail(path, errorNumber != 0 ? errorNumber : ENOSPC,
         FormatMessageText(text::kWriteStepWriteTemplate, {Quoted(tempPath)}));
  }
}

// After the rename the new name lives in the folder; flushing the folder makes it survive a
// power loss. Best effort only: the data are already safe in the file.
void FlushFolder(std::string_view folder) {
  UniqueFd fd(::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

}  // namespace

FileWriteError::FileWriteError(std::string path, int errorNumber, const std::string& what)
    : std::runtime_error(what), path_(std::move(path)), errorNumber_(errorNumber) {}

bool LookForOrdinaryFile(const std::string& path, int& errorNumber) noexcept {
  return LookForRegularFile(path, errorNumber) && !IsListedAsHidden(FolderPart(path), FileNamePart(path));
}

bool LookForRegularFile(const std::string& path, int& errorNumber) noexcept {
  if (!UsableAsPath(path)) return false;
  struct stat info {};
  // stat follows links; devices, pipes and sockets are system files and never ordinary.
  if (::stat(path.c_str(), &info) != 0) {
    // Nothing there (or a file where a folder should be): not a failure, the file is gone.
    if (errno != ENOENT && errno != ENOTDIR) errorNumber = ErrnoOr(EIO);
    return false;
  }
  return S_ISREG(info.st_mode);
}

bool FileExists(const std::string& path) noexcept {
  int ignored = 0;
  return LookForOrdinaryFile(path, ignored);
}

std::string ReadWholeFile(const std::string& path, int& errorNumber) noexcept {
  ReadableFile file = ReadableFile::Open(path, errorNumber);
  if (!file.IsOpen()) return {};
  try {
    const std::uint64_t size = file.SizeHint();
    std::string text;
    if (size > text.max_size()) {
      errorNumber = ENOMEM;
      return {};
    }
    text.resize(static_cast<std::size_t>(size));
    std::int64_t count = file.ReadAt(0, text.data(), text.size(), errorNumber);
    if (count < 0) return {};
    text.resize(static_cast<std::size_t>(count));
    if (size > 0) return text;
    // No size to go by: read on until the end.
    char more[16384];
    do {
      count = file.ReadAt(text.size(), more, sizeof more, errorNumber);
      if (count < 0) return {};
      text.append(more, static_cast<std::size_t>(count));
      if (text.size() > kUnsizedReadLimit) {
        errorNumber = EFBIG;
        return {};
      }
    } while (count == static_cast<std::int64_t>(sizeof more));
    return text;
  } catch (...) {  // std::bad_alloc, std::length_error: no memory for a text of this size
    errorNumber = ENOMEM;
    return {};
  }
}

namespace {

// The replacement gets the old file's owner, group and mode before it holds a byte, so a
// private list never becomes readable for others, not even for a moment. The owner can only be
// kept by a process allowed to give files away (root); a group the process may not set loses
// the group's rights instead of handing them to another group.
void KeepAccessOf(const struct stat& old, int fd) noexcept {
  mode_t mode = old.st_mode & 07777;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  }
  ::fchmod(fd, mode);
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view contents) {
  if (path.empty()) Fail(path, ENOENT, std::string(text::kWriteStepNoName));
  if (!UsableAsPath(path)) Fail(path, EINVAL, std::string(text::kWriteStepNulInName));

  const std::string target = WriteTarget(path);
  const std::string_view name = FileNamePart(target);
  if (name.empty()) Fail(path, EISDIR, std::string(text::kWriteStepNameEndsInSlash));
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) Fail(path, EISDIR, std::string(text::kWriteStepFolder));
    // A device or pipe cannot hold "exactly these bytes", and replacing it could destroy
    // something like /dev/null for the whole system.
    if (!S_ISREG(old.st_mode)) {
      Fail(path, EINVAL, std::string(text::kWriteStepNoRegularFile));
    }
  }

  const std::string_view folder = FolderPart(target);
  int createFailure = 0;
  TempFile temp = TempFile::CreateIn(folder, createFailure);
  if (!temp.Valid()) {
    Fail(path, createFailure,
         FormatMessageText(text::kWriteStepCreateTemplate, {Quoted(folder)}));
  }
  if (replacing) KeepAccessOf(old, temp.Fd());

  WriteAll(temp.Fd(), contents, path, temp.Path());
  if (::fsync(temp.Fd()) != 0) {
    Fail(path, ErrnoOr(EIO),
         FormatMessageText(text::kWriteStepSyncTemplate, {Quoted(temp.Path())}));
  }
  if (const int failure = temp.CloseFile(); failure != 0) {
    Fail(path, failure, FormatMessageText(text::kWriteStepCloseTemplate, {Quoted(temp.Path())}));
  }
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
    Fail(path, ErrnoOr(EIO),
         FormatMessageText(text::kWriteStepRenameTemplate, {Quoted(temp.Path()), Quoted(target)}));
  }
  temp.Keep();
  FlushFolder(folder);
}

}  // namespace quorvex
