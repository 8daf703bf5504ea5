// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Messages on standard error, each one line headed by the program's name (message_line.h),
// every name in them made visible. Remembers whether anything went wrong, which decides the
// exit status.
#include <string>
#include <string_view>

#include "extraction/folder_walk.h"

namespace quorvex::cli {

class Diagnostics {
 public:
  explicit Diagnostics(int fd) : fd_(fd) {}

  // Something could not be read or done; the exit status becomes 2. Any name in the text must
  // already be made visible (VisibleBytes).
  void Problem(std::string_view text);
  // The intake refused a given path: the window's text, its path made visible here.
  void StopMessage(const std::string& text);
  // A file that could not be read, answered "skip": the window's question for path, told as a
  // statement with the reason.
  void ReadFailureSkipped(const std::string& path, const std::string& question, int errorNumber);
  void WalkProblem(const quorvex::WalkProblem& problem);
  // Worth a word, but the run went on as asked: the exit status stays.
  void Warning(std::string_view text) const { Write(text); }
  bool HadProblems() const noexcept { return hadProblems_; }

 private:
  void Write(std::string_view text) const;

  int fd_;
  bool hadProblems_ = false;
};

}  // namespace quorvex::cli
