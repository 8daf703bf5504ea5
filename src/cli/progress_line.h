// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// One line on standard error that tells how far a long run has come, rewritten in place and
// removed at the end, so that it never mixes with the addresses on standard output or with
// the messages (a message clears it first; the next update draws it again).
//
// The line must stay within one row of the terminal: a line that wraps cannot be taken back
// with a carriage return, and every redraw would leave a row of debris behind. The width is
// asked for at each redraw, so a window made narrower is obeyed from the next one on.
#include <cstddef>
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

// What the line shows on a terminal of this many columns (0: width unknown, no limit): the
// longest of "quorvex-scan: " + ProgressText, the same without the amounts of data, then
// without the program's name, "1.234 von 100.000" and "1.234/100.000" that leaves the last
// column free; the empty text when not even the shortest fits.
std::string FittedProgressText(const ScanProgress& progress, std::size_t columns);

}  // namespace quorvex::cli
