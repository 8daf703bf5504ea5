// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/path_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include "util/unique_fd.h"

namespace quorvex::cli {

PathListSplitter::PathListSplitter(std::vector<std::string>& paths, std::size_t longestPath)
    : paths_(paths), longestPath_(longestPath) {}

bool PathListSplitter::Feed(std::string_view piece) {
  if (tooLong_) return false;
  if (!nulSeparated_) {
    const std::size_t nul = piece.find('\0');
    if (nul == std::string_view::npos) return Take(piece);
    if (!Take(piece.substr(0, nul))) return false;
    // Up to here the lines were parts of one name: they are joined again.
    if (linesLength_ + pendingBreaks_ + open_.size() >= longestPath_) return !(tooLong_ = true);
    std::string joined;
    for (const Line& line : lines_) {
      joined.append(line.breaksBefore, '\n');
      joined += line.text;
    }
    joined.append(pendingBreaks_, '\n');
    joined += open_;
    lines_.clear();
    open_.clear();
    nulSeparated_ = true;
    if (!joined.empty()) paths_.push_back(std::move(joined));
    piece.remove_prefix(nul + 1);
  }
  return Take(piece);
}

bool PathListSplitter::Take(std::string_view piece) {
  const char separator = nulSeparated_ ? '\0' : '\n';
  while (!piece.empty()) {
    if (open_.empty()) {
      // A run of separators (find -print0 never writes one, /dev/zero is nothing else) costs
      // no more than looking at it.
      const std::size_t next = std::min(piece.find_first_not_of(separator), piece.size());
      if (!nulSeparated_) pendingBreaks_ += next;
      piece.remove_prefix(next);
      if (piece.empty()) break;
    }
    const std::size_t end = piece.find(separator);
    const std::string_view part = piece.substr(0, end);
    if (open_.size() + part.size() >= longestPath_) return !(tooLong_ = true);
    open_.append(part);
    if (end == std::string_view::npos) break;
    if (nulSeparated_) {
      paths_.push_back(std::move(open_));
    } else {
      linesLength_ += pendingBreaks_ + open_.size();
      lines_.push_back(Line{pendingBreaks_, std::move(open_)});
      pendingBreaks_ = 1;
    }
    open_.clear();
    piece.remove_prefix(end + 1);
  }
  return true;
}

bool PathListSplitter::Finish() {
  if (tooLong_) return false;
  if (!nulSeparated_) {
    for (Line& line : lines_) paths_.push_back(std::move(line.text));
    lines_.clear();
  }
  if (!open_.empty()) paths_.push_back(std::move(open_));
  open_.clear();
  return true;
}

void SplitPathList(std::string_view text, std::vector<std::string>& paths) {
  PathListSplitter splitter(paths, std::numeric_limits<std::size_t>::max());
  splitter.Feed(text);
  splitter.Finish();
}

PathListResult ReadPathList(const std::string& source, std::vector<std::string>& paths, int& errorNumber) {
  UniqueFd opened;
  if (source != "-") {
    opened = UniqueFd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.Valid()) {
      errorNumber = errno;
      return PathListResult::Unreadable;
    }
  }
  const int fd = source == "-" ? STDIN_FILENO : opened.Get();
  // A path the system can open is shorter than PATH_MAX, its terminating NUL included.
  PathListSplitter splitter(paths, PATH_MAX);
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      return PathListResult::Unreadable;
    }
    if (!splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(count)))) return PathListResult::PathTooLong;
  }
  return splitter.Finish() ? PathListResult::Read : PathListResult::PathTooLong;
}

}  // namespace quorvex::cli
