// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A stretch of a file mapped read-only, so that it is scanned where the page cache holds it
// rather than copied out first: for a part of a huge file, the copy was more than a quarter of
// the work.
//
// A mapped file that is cut back under the map, or a page that cannot be read from the disk,
// would end the program with SIGBUS at the first byte read from such a page. Here that page
// reads as zeros instead, and Vanished() tells that it happened; the caller then drops what
// it scanned from the map and reads the stretch the ordinary way, which meets the short file
// or the read failure itself. Zeros are no address bytes, so nothing is found in them
// meanwhile.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvex {

class MappedBytes {
 public:
  // Empty (IsMapped() false) when the system maps nothing: a file system without maps, no
  // address space left, or more maps at once than are watched for SIGBUS. Read instead then.
  static MappedBytes Map(int fd, std::uint64_t offset, std::size_t size) noexcept;

  MappedBytes() noexcept = default;
  MappedBytes(MappedBytes&& other) noexcept;
  MappedBytes& operator=(MappedBytes&& other) noexcept;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes();

  bool IsMapped() const noexcept { return data_ != nullptr; }
  std::string_view Bytes() const noexcept { return {data_, size_}; }
  // Whether a page of the map was missing when it was read (it read as zeros).
  bool Vanished() const noexcept;

 private:
  void Release() noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mappedSize_ = 0;  // size_ rounded up to whole pages
  int watch_ = -1;              // its place among the watched maps
};

}  // namespace quorvex
