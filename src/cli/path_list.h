// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Paths handed over as a list, as "find -print0" or "find" write them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::cli {

// Splits a list that arrives in pieces, keeping only what is still open: NUL-separated when
// the text holds a NUL at all, else one path per line (LF). Until the first NUL, the lines are
// kept apart and joined again should one come. Empty entries are dropped; everything else is
// taken byte for byte, so names with spaces or a CR survive.
class PathListSplitter {
 public:
  // The paths are appended to paths; an entry of longestPath bytes or more is refused.
  PathListSplitter(std::vector<std::string>& paths, std::size_t longestPath);
  // False once an entry has grown too long; nothing more is taken then.
  bool Feed(std::string_view piece);
  // The end of the list. False when an entry was too long.
  bool Finish();

 private:
  bool Take(std::string_view piece);

  std::vector<std::string>& paths_;
  const std::size_t longestPath_;
  bool nulSeparated_ = false;
  bool tooLong_ = false;
  // Before the first NUL: each line that is not empty, with the line breaks in front of it.
  struct Line {
    std::size_t breaksBefore = 0;
    std::string text;
  };

  std::string open_;                // the entry not yet ended
  std::vector<Line> lines_;
  std::size_t pendingBreaks_ = 0;   // since the last line kept
  std::size_t linesLength_ = 0;     // of lines_ joined, the breaks included
};

// SplitPathList on a whole text.
void SplitPathList(std::string_view text, std::vector<std::string>& paths);

enum class PathListResult { Read, Unreadable, PathTooLong };

// Reads the list from the file, or standard input for "-", in pieces, and appends its paths.
// Unreadable sets errorNumber; PathTooLong: a path is longer than the system can open.
PathListResult ReadPathList(const std::string& source, std::vector<std::string>& paths, int& errorNumber);

}  // namespace quorvex::cli
