// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A file opened for the scanner, read into a buffer of the caller's whole or window by window,
// so that no file needs a second copy and one larger than the memory can still be scanned.
// Windows are read with pread: a read of a file that shrank simply comes back short. Only the
// parts of a huge file that the readers scan at once are mapped (Map, see MappedBytes), where a
// page that went missing reads as zeros and the part is then read again the ordinary way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/mapped_bytes.h"
#include "util/unique_fd.h"

namespace quorvex {

class FolderCache;

class ReadableFile {
 public:
  // Opens the file the way ReadWholeFile reads it: a path that is no ordinary file gives a
  // file that reads as empty, without an error. On failure (including a path that cannot be
  // examined) errorNumber holds the errno value and the file is not open; errorNumber is
  // written only then.
  // folders: where a reader of many files keeps what it learnt about the folder of the last
  // ones; null to look the plain way.
  static ReadableFile Open(const std::string& path, int& errorNumber, FolderCache* folders = nullptr) noexcept;
  // Open for a file that its folder's listing named a regular file (not a link), found by
  // a walk a moment ago: it was no device then, so it is opened at once instead of looked at
  // first, saving a lookup per file. Links are not followed in that open; whatever the name
  // has become since (a link, a pipe) is looked at as Open does.
  static ReadableFile OpenListed(const std::string& path, int& errorNumber, FolderCache& folders) noexcept;
  // A stream named as such (a pipe, a terminal, a device; "-" is standard input, taken over as
  // a descriptor of its own): read once, from where it stands to its end, however long.
  static ReadableFile OpenStream(const std::string& path, int& errorNumber) noexcept;

  bool IsOpen() const noexcept { return fd_.Valid(); }
  // The size fstat gave at opening; only a hint, the file may grow or shrink while it is read.
  // A stream's is the most a file can hold: it is read to its end.
  std::uint64_t SizeHint() const noexcept { return sizeHint_; }
  bool IsStream() const noexcept { return stream_; }

  // Reads at most room bytes from offset, going on after short reads: fewer than room only at
  // the end of the file. Returns the count, or -1 with errorNumber set. A file that is not
  // open reads as empty. A stream is read from where it stands, whatever the offset, and gives
  // what one read of it brings: fewer than room bytes when its writer paused, 0 at its end, so
  // that what came is scanned and handed on while the stream waits for more.
  std::int64_t ReadAt(std::uint64_t offset, char* into, std::size_t room, int& errorNumber) noexcept;
  // size bytes from offset, mapped (see MappedBytes); empty for a stream or a file not open,
  // or when the system maps nothing.
  MappedBytes Map(std::uint64_t offset, std::size_t size) const noexcept;

 private:
  // The regular file behind fd, or a file that reads as empty when it is something else.
  static ReadableFile Opened(UniqueFd fd, int& errorNumber) noexcept;
  // A stream's next bytes: what one successful read brings, 0 at its end.
  std::int64_t ReadOn(char* into, std::size_t room, int& errorNumber) noexcept;

  UniqueFd fd_;
  std::uint64_t sizeHint_ = 0;
  bool stream_ = false;
};

// Bytes that are overwritten before they are read: growing it never fills it with zeros, and
// it keeps its room from one file to the next.
class ScanBuffer {
 public:
  char* Data() noexcept { return data_.get(); }
  std::size_t Capacity() const noexcept { return capacity_; }
  // Room for at least size bytes; what was in the first keep bytes stays. Throws
  // std::bad_alloc.
  void Reserve(std::size_t size, std::size_t keep = 0);
  // Gives the memory back when it grew past keepAtMost, so one big file does not pin it.
  void Trim(std::size_t keepAtMost) noexcept;

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

// Reads a file window by window into a buffer, as far as the file reached at opening (one that
// keeps growing cannot hold the reader forever) and no further than it still reaches (one cut
// short ends early).
class WindowReader {
 public:
  enum class Next { Window, End, Failed };
  // Throws std::bad_alloc when the buffer cannot hold a window.
  WindowReader(ReadableFile& file, ScanBuffer& buffer, std::size_t windowSize);
  // Window: window holds the next bytes, valid until the next call. Failed: errorNumber is set,
  // and the next call reads the same window again.
  Next Read(std::string_view& window, int& errorNumber) noexcept;
  // Bytes read so far.
  std::uint64_t Offset() const noexcept { return offset_; }

 private:
  ReadableFile& file_;
  ScanBuffer& buffer_;
  std::size_t windowSize_;
  std::uint64_t size_;
  std::uint64_t offset_ = 0;
  bool shrank_ = false;
};

// From now on a stream ends as soon as stopFd becomes readable, even while its writer is silent:
// a command told to stop must not wait for a writer that may never write again. Each read of
// a stream then waits on both descriptors.
void EndStreamsWhenReadable(int stopFd) noexcept;

// A file that reports no size (as kernel files do) is read on to its end, but not past this:
// some have no end worth the name (/proc/self/pagemap describes the whole address space), and
// such a read fails with EFBIG instead of filling the memory.
inline constexpr std::size_t kUnsizedReadLimit = 64 * 1024 * 1024;

// Reads a whole file into buffer as ReadWholeFile reads it: as far as it reached at opening,
// or to its end (within kUnsizedReadLimit) when it reported no size. Returns the number of
// bytes, or -1 with errorNumber set (errno values; ENOMEM when the buffer cannot grow).
std::int64_t ReadAllInto(ReadableFile& file, ScanBuffer& buffer, int& errorNumber) noexcept;

}  // namespace quorvex
