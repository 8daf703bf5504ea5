// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Lines to standard output: one write per line on a terminal, so a person sees each address
// as it is found; big blocks otherwise, so a pipe costs few system calls.
#include <string>
#include <string_view>

namespace quorvex::cli {

class OutputStream {
 public:
  OutputStream(int fd, bool flushEachLine);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Appends the line and a LF. False once writing has failed; nothing is written after that.
  bool WriteLine(std::string_view line);
  // Bytes as they are, whole lines with their own ends; flushed as WriteLine is.
  bool Write(std::string_view bytes);
  bool Flush();

  bool Failed() const noexcept { return errorNumber_ != 0; }
  // The reader went away (EPIPE): not an error worth a message.
  bool ReaderGone() const noexcept;
  int ErrorNumber() const noexcept { return errorNumber_; }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  int fd_;
  bool flushEachLine_;
  std::string buffer_;
  int errorNumber_ = 0;
};

}  // namespace quorvex::cli
