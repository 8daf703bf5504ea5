#include "cli/output_stream.h"

#include <unistd.h>

#include <cerrno>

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

bool OutputStream::Flush() {
  std::string_view pending = buffer_;
  while (!pending.empty() && !Failed()) {
    const ssize_t count = ::write(fd_, pending.data(), pending.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      errorNumber_ = errno;
    } else if (count == 0) {
      errorNumber_ = EIO;
    } else {
      pending.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  buffer_.clear();
  return !Failed();
}

bool OutputStream::ReaderGone() const noexcept { return errorNumber_ == EPIPE; }

}  // namespace quorvex::cli
