// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Messages on standard error, each one line headed by the program's name (message_line.h),
// every name in them made visible. Remembers whether anything went wrong, which decides the
// exit status.
#include <cstdint>
#include <string>
#include <string_view>

#include "extraction/folder_walk.h"

namespace quorvex::cli {

class Diagnostics {
 public:
  // quiet: messages about single paths and files are left out; they still count.
  explicit Diagnostics(int fd, bool quiet = false) : fd_(fd), quiet_(quiet) {}

  // Something could not be read or done; the exit status becomes 2. Any name in the text must
  // already be made visible (VisibleBytes). Said even when quiet: it concerns the whole run.
  void Problem(std::string_view text);
  // The intake refused a given path: the window's text, its path made visible here, and why
  // it could not be looked at.
  void StopMessage(const std::string& text);
  // A file that could not be read, answered "skip", with the reason.
  void ReadFailureSkipped(const std::string& path, int errorNumber);
  void WalkProblem(const quorvex::WalkProblem& problem);
  // Worth a word, but the run went on as asked: the exit status stays.
  void Warning(std::string_view text) const {
    if (!quiet_) Write(text);
  }
  bool HadProblems() const noexcept { return hadProblems_; }
  // Paths and files skipped because they could not be looked at or read.
  std::uint64_t Skipped() const noexcept { return skipped_; }
  // A message of its own on standard error, one line.
  void Write(std::string_view text) const;

 private:
  // A path or file that was skipped: counted, told unless quiet.
  void Skip(std::string_view text);

  int fd_;
  bool quiet_;
  bool hadProblems_ = false;
  std::uint64_t skipped_ = 0;
};

}  // namespace quorvex::cli
