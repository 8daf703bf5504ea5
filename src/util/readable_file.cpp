// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/readable_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "util/file_io.h"
#include "util/hidden_list.h"
#include "util/folder_cache.h"
#include "util/paths.h"

namespace quorvex {

namespace {

int ErrnoOr(int fallback) noexcept { return errno != 0 ? errno : fallback; }

// Linux hands out at most about 2 GiB per read; larger requests go in several.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

}  // namespace

namespace {

// O_NONBLOCK: should the name have become a pipe since the look, the open must not wait for a
// writer; a file under a lease answers at once instead of hanging the scan.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// LookForOrdinaryFile through a folder handle: the name alone is looked up in it.
bool LookThroughFolder(const std::string& path, FolderCache& folders, int& folder, int& errorNumber) {
  const std::string_view name = FileNamePart(path);
  folder = folders.Enter(FolderPart(path));
  if (folder < 0) return LookForOrdinaryFile(path, errorNumber);
  const std::string nameText(name);
  struct stat info {};
  // Links followed; devices, pipes and sockets are system files and never ordinary, and are
  // not even opened: opening some devices does something.
  if (::fstatat(folder, nameText.c_str(), &info, 0) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) errorNumber = ErrnoOr(EIO);
    return false;
  }
  return S_ISREG(info.st_mode) && !folders.IsHidden(name);
}

}  // namespace

ReadableFile ReadableFile::OpenListed(const std::string& path, int& errorNumber, FolderCache& folders) noexcept {
  if (path.empty() || path.find('\0') != std::string::npos) return Open(path, errorNumber, &folders);
  int folder = -1;
  try {
    const std::string_view name = FileNamePart(path);
    folder = folders.Enter(FolderPart(path));
    if (folder < 0) return Open(path, errorNumber, &folders);
    if (folders.IsHidden(name)) return {};
    UniqueFd fd(::openat(folder, std::string(name).c_str(), kOpenFlags | O_NOFOLLOW));
    if (!fd.Valid()) {
      // A link now, or gone, or something a look tells apart better: the careful way decides.
      if (errno == ELOOP || errno == ENOENT || errno == ENOTDIR) return Open(path, errorNumber, &folders);
      errorNumber = ErrnoOr(EIO);
      return {};
    }
    return Opened(std::move(fd), errorNumber);
  } catch (...) {  // no memory for a name: look the plain way
    return Open(path, errorNumber);
  }
}

ReadableFile ReadableFile::OpenStream(const std::string& path, int& errorNumber) noexcept {
  ReadableFile file;
  // Blocking, as a stream is read by any program: a pipe's reader waits for its writer.
  UniqueFd fd(path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) {
    errorNumber = ErrnoOr(EIO);
    return file;
  }
  file.fd_ = std::move(fd);
  file.sizeHint_ = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  file.stream_ = true;
  return file;
}

ReadableFile ReadableFile::Opened(UniqueFd fd, int& errorNumber) noexcept {
  ReadableFile file;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    errorNumber = ErrnoOr(EIO);
    return file;
  }
  // Swapped for something other than a regular file since the look: no longer ordinary.
  if (!S_ISREG(info.st_mode)) return file;
  file.fd_ = std::move(fd);
  file.sizeHint_ = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  return file;
}

ReadableFile ReadableFile::Open(const std::string& path, int& errorNumber, FolderCache* folders) noexcept {
  ReadableFile file;
  int folder = -1;
  try {
    if (folders == nullptr || path.empty() || path.find('\0') != std::string::npos) {
      if (!LookForOrdinaryFile(path, errorNumber)) return file;
    } else if (!LookThroughFolder(path, *folders, folder, errorNumber)) {
      return file;
    }
  } catch (...) {  // no memory for a name: look the plain way
    folder = -1;
    if (!LookForOrdinaryFile(path, errorNumber)) return file;
  }
  UniqueFd fd(folder >= 0 ? ::openat(folder, std::string(FileNamePart(path)).c_str(), kOpenFlags)
                          : ::open(path.c_str(), kOpenFlags));
  if (!fd.Valid()) {
    errorNumber = ErrnoOr(EIO);
    return file;
  }
  return Opened(std::move(fd), errorNumber);
}

std::int64_t ReadableFile::ReadAt(std::uint64_t offset, char* into, std::size_t room,
                                  int& errorNumber) noexcept {
  if (!fd_.Valid()) return 0;
  if (stream_) return ReadOn(into, room, errorNumber);
  std::size_t filled = 0;
  while (filled < room) {
    if (offset + filled > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t count = ::pread(fd_.Get(), into + filled, std::min(room - filled, kLargestRead),
                                  static_cast<off_t>(offset + filled));
    if (count < 0) {
      if (errno == EINTR) continue;
      errorNumber = ErrnoOr(EIO);
      return -1;
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return static_cast<std::int64_t>(filled);
}

MappedBytes ReadableFile::Map(std::uint64_t offset, std::size_t size) const noexcept {
  if (!fd_.Valid() || stream_) return {};
  return MappedBytes::Map(fd_.Get(), offset, size);
}

namespace {

std::atomic<int> gStreamStopFd{-1};

}  // namespace

void EndStreamsWhenReadable(int stopFd) noexcept { gStreamStopFd.store(stopFd, std::memory_order_relaxed); }

std::int64_t ReadableFile::ReadOn(char* into, std::size_t room, int& errorNumber) noexcept {
  for (;;) {
    if (const int stop = gStreamStopFd.load(std::memory_order_relaxed); stop >= 0) {
      pollfd waiting[2] = {{fd_.Get(), POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(waiting, 2, -1) < 0) {
        if (errno == EINTR) continue;
      } else if (waiting[1].revents != 0) {
        return 0;
      }
    }
    const ssize_t count = ::read(fd_.Get(), into, std::min(room, kLargestRead));
    if (count >= 0) return static_cast<std::int64_t>(count);
    if (errno != EINTR) {
      errorNumber = ErrnoOr(EIO);
      return -1;
    }
  }
}

void ScanBuffer::Reserve(std::size_t size, std::size_t keep) {
  if (size <= capacity_) return;
  // Doubling keeps a file that grows while it is read linear in its size.
  const std::size_t grown = std::max(size, capacity_ > std::numeric_limits<std::size_t>::max() / 2
                                               ? size
                                               : capacity_ * 2);
  std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(grown);
  if (keep > 0) std::memcpy(bigger.get(), data_.get(), std::min(keep, capacity_));
  data_ = std::move(bigger);
  capacity_ = grown;
}

void ScanBuffer::Trim(std::size_t keepAtMost) noexcept {
  if (capacity_ <= keepAtMost) return;
  data_.reset();
  capacity_ = 0;
}

WindowReader::WindowReader(ReadableFile& file, ScanBuffer& buffer, std::size_t windowSize)
    : file_(file), buffer_(buffer), windowSize_(std::max<std::size_t>(windowSize, 1)), size_(file.SizeHint()) {
  buffer_.Reserve(windowSize_);
}

WindowReader::Next WindowReader::Read(std::string_view& window, int& errorNumber) noexcept {
  if (shrank_ || offset_ >= size_) return Next::End;
  const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(windowSize_, size_ - offset_));
  const std::int64_t count = file_.ReadAt(offset_, buffer_.Data(), room, errorNumber);
  if (count < 0) return Next::Failed;
  const auto got = static_cast<std::size_t>(count);
  window = std::string_view(buffer_.Data(), got);
  offset_ += got;
  // A stream ends only when a read brings nothing; a short read is just its writer pausing.
  shrank_ = got < room && !file_.IsStream();
  return got == 0 ? Next::End : Next::Window;
}

std::int64_t ReadAllInto(ReadableFile& file, ScanBuffer& buffer, int& errorNumber) noexcept {
  if (!file.IsOpen()) return 0;
  try {
    if (file.SizeHint() >= std::numeric_limits<std::size_t>::max()) {
      errorNumber = ENOMEM;
      return -1;
    }
    // Read as far as the file reached at opening, so one that keeps growing cannot hold the
    // reader forever. Only a file that reported no size at all (as kernel files do) is read
    // on to its end.
    const auto size = static_cast<std::size_t>(file.SizeHint());
    if (size > 0) {
      buffer.Reserve(size);
      return file.ReadAt(0, buffer.Data(), size, errorNumber);
    }
    std::size_t filled = 0;
    buffer.Reserve(4096);
    for (;;) {
      const std::size_t room = buffer.Capacity() - filled;
      const std::int64_t count = file.ReadAt(filled, buffer.Data() + filled, room, errorNumber);
      if (count < 0) return -1;
      filled += static_cast<std::size_t>(count);
      if (static_cast<std::size_t>(count) < room) return static_cast<std::int64_t>(filled);
      if (filled > kUnsizedReadLimit) {
        errorNumber = EFBIG;
        return -1;
      }
      buffer.Reserve(buffer.Capacity() + 1, filled);
    }
  } catch (...) {  // std::bad_alloc: no memory for a text of this size
    errorNumber = ENOMEM;
    return -1;
  }
}

}  // namespace quorvex
