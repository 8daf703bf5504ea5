// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// One line on standard error that tells how far a long run has come, rewritten in place and
// removed at the end, so that it never mixes with the addresses on standard output or with
// the messages (a message clears it first; the next update draws it again).
#include <cstdint>
#include <string>

#include "extraction/scan_progress.h"

namespace quorvex::cli {

class ProgressLine {
 public:
  explicit ProgressLine(int fd) : fd_(fd) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const ScanProgress& progress);
  // Takes the line away, if one is shown.
  void Clear();

 private:
  void Write(const std::string& text);

  int fd_;
  bool shown_ = false;
};

// "1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB"
std::string ProgressText(const ScanProgress& progress);

}  // namespace quorvex::cli
