// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/output_stream.h"

#include <cerrno>

#include "util/write_fully.h"

namespace quorvex::cli {

OutputStream::OutputStream(int fd, bool flushEachLine) : fd_(fd), flushEachLine_(flushEachLine) {
  buffer_.reserve(kBlockSize + 256);
}

OutputStream::~OutputStream() { Flush(); }

bool OutputStream::WriteLine(std::string_view line) {
  if (Failed()) return false;
  buffer_.append(line);
  buffer_.push_back('\n');
  if (flushEachLine_ || buffer_.size() >= kBlockSize) return Flush();
  return true;
}

bool OutputStream::Write(std::string_view bytes) {
  if (Failed()) return false;
  buffer_.append(bytes);
  if (flushEachLine_ || buffer_.size() >= kBlockSize) return Flush();
  return true;
}

bool OutputStream::Flush() {
  if (!Failed() && !WriteFully(fd_, buffer_, errorNumber_) && errorNumber_ == 0) errorNumber_ = EIO;
  buffer_.clear();
  return !Failed();
}

bool OutputStream::ReaderGone() const noexcept { return errorNumber_ == EPIPE; }

}  // namespace quorvex::cli
