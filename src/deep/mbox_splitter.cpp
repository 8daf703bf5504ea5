// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/mbox_splitter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvex::deep {

namespace {

constexpr std::string_view kFrom = "From ";

// Whether text may be the start of a "From " line: it begins with it, or with a piece of it
// that the next block may complete.
bool MayBeginSeparator(std::string_view text) {
  const std::size_t n = std::min(text.size(), kFrom.size());
  return text.substr(0, n) == kFrom.substr(0, n);
}

bool IsOneOf(std::string_view word, const std::array<std::string_view, 12>& names, std::size_t count) {
  return std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count), word) !=
         names.begin() + static_cast<std::ptrdiff_t>(count);
}

constexpr std::array<std::string_view, 12> kWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigits(std::string_view word, std::size_t least, std::size_t most) {
  return word.size() >= least && word.size() <= most &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "10:00" or "10:00:00".
bool IsTime(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos || !IsDigits(word.substr(0, colon), 1, 2)) return false;
  const std::string_view rest = word.substr(colon + 1);
  if (rest.size() == 2) return IsDigits(rest, 2, 2);
  return rest.size() == 5 && rest[2] == ':' && IsDigits(rest.substr(0, 2), 2, 2) && IsDigits(rest.substr(3), 2, 2);
}

}  // namespace

bool IsMboxSeparator(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.size() > kMaxSeparatorLine || line.substr(0, kFrom.size()) != kFrom) return false;
  // The words after "From ": a sender (which some writers leave out), then the date's weekday,
  // month, day and time, then the year and sometimes a time zone or "remote from".
  constexpr std::size_t kWordsLooked = 24;
  std::array<std::string_view, kWordsLooked> words;
  std::size_t count = 0;
  std::size_t pos = kFrom.size();
  while (count < kWordsLooked) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
    words[count++] = line.substr(pos, end - pos);
    pos = end;
  }
  for (std::size_t i = 0; i + 3 < count; ++i) {
    if (IsOneOf(words[i], kWeekdays, 7) && IsOneOf(words[i + 1], kMonths, 12) && IsDigits(words[i + 2], 1, 2) &&
        IsTime(words[i + 3])) {
      return true;
    }
  }
  return false;
}

MboxSplitter::MboxSplitter(BlockSource& source) : source_(source) {}

bool MboxSplitter::NextMessage() {
  while (!messageEnded_) NextBytes();
  if (!separatorFound_) return false;
  separatorFound_ = false;
  messageEnded_ = false;
  return true;
}

bool MboxSplitter::Refill() {
  if (sourceEnded_) return false;
  block_ = source_.Next();
  sourceEnded_ = block_.empty();
  return !sourceEnded_;
}

bool MboxSplitter::IsSeparatorHere(std::string_view line) const {
  return firstLine_ ? line.substr(0, kFrom.size()) == kFrom : IsMboxSeparator(line);
}

void MboxSplitter::EndMessageAt(std::string_view separator) {
  while (!separator.empty() && (separator.back() == '\n' || separator.back() == '\r')) separator.remove_suffix(1);
  separator_.assign(separator);
  messageEnded_ = true;
  separatorFound_ = true;
  atLineStart_ = true;
  firstLine_ = false;
}

std::string_view MboxSplitter::GiveOut(std::string& line, bool endsAtLineEnd) {
  givenLine_.swap(line);
  line.clear();
  atLineStart_ = endsAtLineEnd;
  firstLine_ = false;
  return givenLine_;
}

std::string_view MboxSplitter::NextBytes() {
  while (!messageEnded_) {
    if (block_.empty() && !Refill()) {
      // The end of the mailbox: a line start held back is the message's last bytes.
      messageEnded_ = true;
      if (!candidate_.empty()) return GiveOut(candidate_, false);
      return {};
    }

    if (!candidate_.empty()) {
      // A line that may be a separator went on into this block.
      const std::size_t look = std::min(block_.size(), kMaxSeparatorLine + 1 - candidate_.size());
      const void* end = std::memchr(block_.data(), '\n', look);
      const std::size_t take = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - block_.data()) + 1 : look;
      candidate_.append(block_.substr(0, take));
      block_.remove_prefix(take);
      if (!MayBeginSeparator(candidate_)) return GiveOut(candidate_, end != nullptr);
      if (end != nullptr) {
        if (IsSeparatorHere(candidate_)) {
          EndMessageAt(candidate_);
          candidate_.clear();
          return {};
        }
        return GiveOut(candidate_, true);
      }
      if (candidate_.size() > kMaxSeparatorLine) return GiveOut(candidate_, false);
      continue;
    }

    // Everything up to the first line start that may begin a separator goes out as it is.
    std::size_t pos = 0;
    bool lineStart = atLineStart_;
    while (pos < block_.size() && !(lineStart && MayBeginSeparator(block_.substr(pos)))) {
      const void* end = std::memchr(block_.data() + pos, '\n', block_.size() - pos);
      if (end == nullptr) {
        pos = block_.size();
        lineStart = false;
        break;
      }
      pos = static_cast<std::size_t>(static_cast<const char*>(end) - block_.data()) + 1;
      lineStart = true;
    }
    if (pos > 0) {
      const std::string_view bytes = block_.substr(0, pos);
      block_.remove_prefix(pos);
      atLineStart_ = lineStart;
      firstLine_ = false;
      return bytes;
    }

    // block_ begins with a line that may be a separator.
    const void* end = std::memchr(block_.data(), '\n', std::min(block_.size(), kMaxSeparatorLine + 1));
    if (end != nullptr) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - block_.data()) + 1;
      const std::string_view line = block_.substr(0, length);
      block_.remove_prefix(length);
      if (IsSeparatorHere(line)) {
        EndMessageAt(line);
        return {};
      }
      atLineStart_ = true;
      firstLine_ = false;
      return line;
    }
    if (block_.size() > kMaxSeparatorLine) {
      atLineStart_ = false;  // too long for a separator: ordinary bytes
      firstLine_ = false;
      continue;
    }
    candidate_.assign(block_);
    block_ = {};
  }
  return {};
}

}  // namespace quorvex::deep
