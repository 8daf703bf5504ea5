// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Messages on standard error: the window's texts with their CR line breaks shown as new
// lines, each headed by the program's name. Remembers whether anything went wrong, which
// decides the exit status.
#include <string_view>

#include "extraction/folder_walk.h"

namespace quorvex::cli {

class Diagnostics {
 public:
  explicit Diagnostics(int fd) : fd_(fd) {}

  // Something could not be read or done; the exit status becomes 2.
  void Problem(std::string_view text);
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
