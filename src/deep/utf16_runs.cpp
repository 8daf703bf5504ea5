// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/utf16_runs.h"

#include <array>

#include "deep/byte_scan.h"

namespace quorvex::deep {

namespace {

// Shortest run that can hold an address: two characters, "@", "x.de".
constexpr std::size_t kShortestUseful = 7;
// Bytes of run kept from one window for the next.
constexpr std::size_t kMaxTailBytes = 2 * Utf16RunFinder::kMaxRunChars;

constexpr std::array<bool, 256> BuildRunChars() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c : {'.', '-', '_', '@'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kRunChar = BuildRunChars();

bool IsRunChar(char c) { return kRunChar[static_cast<unsigned char>(c)]; }

// Where the trailing stretch of (c, 0) pairs begins; a last run character still waiting for
// its zero belongs to it.
std::size_t RunSuffixStart(std::string_view bytes) {
  std::size_t k = bytes.size();
  if (k == 0) return 0;
  if (bytes[k - 1] != '\0') {
    if (!IsRunChar(bytes[k - 1])) return k;
    --k;
  }
  while (k >= 2 && bytes[k - 1] == '\0' && IsRunChar(bytes[k - 2])) k -= 2;
  return k;
}

}  // namespace

bool Utf16RunFinder::Feed(std::string_view window) {
  if (stopped_) return false;
  if (window.empty()) return true;
  if (open_) return FeedSlowly(window);
  // An "@" whose zero byte is in this window, with the "@" itself at the end of the last one.
  if (!tail_.empty() && tail_.back() == '@' && window.front() == '\0') return FeedSlowly(window);
  if (FindAtBeforeZero(window, 0) != std::string_view::npos) return FeedSlowly(window);
  PassOver(window);
  return true;
}

void Utf16RunFinder::PassOver(std::string_view window) {
  if (window.empty()) return;
  KeepTail(window);
  lastByteZero_ = window.back() == '\0';
}

void Utf16RunFinder::KeepTail(std::string_view window) {
  const std::size_t start = RunSuffixStart(window);
  // The stretch goes on into the kept bytes when the pair across the junction holds: either
  // the window starts a pair after a complete one, or its first zero completes the kept
  // bytes' waiting character.
  const bool joins = (start == 0 && (tail_.empty() || tail_.back() == '\0')) ||
                     (start == 1 && window.front() == '\0' && !tail_.empty() && tail_.back() != '\0');
  if (joins) {
    tail_.append(window);
  } else {
    zeroBeforeTail_ = start > 0 ? window[start - 1] == '\0' : lastByteZero_;
    tail_.assign(window.substr(start));
  }
  TrimTail();
}

void Utf16RunFinder::TrimTail() {
  // An even number of bytes goes, so the kept bytes still begin with a character.
  if (tail_.size() <= kMaxTailBytes) return;
  const std::size_t drop = (tail_.size() - kMaxTailBytes + 1) & ~std::size_t{1};
  zeroBeforeTail_ = tail_[drop - 1] == '\0';
  tail_.erase(0, drop);
}

bool Utf16RunFinder::FeedSlowly(std::string_view window) {
  std::size_t from = 0;
  bool zeroBefore = tail_.empty() ? lastByteZero_ : zeroBeforeTail_;  // the byte before work_
  lastByteZero_ = window.back() == '\0';
  if (open_) {
    from = ContinueRun(window, 0);
    if (stopped_) return false;
    if (open_) return true;
    tail_.clear();
    zeroBefore = from > 0 && window[from - 1] == '\0';
  }
  work_.assign(tail_);
  work_.append(window.substr(from));
  const std::string_view buffer = work_;
  std::size_t i = 0;
  while (i + 1 < buffer.size()) {
    const std::size_t at = FindAtBeforeZero(buffer, i);
    if (at == std::string_view::npos) break;
    std::size_t start = at;
    while (start >= 2 && buffer[start - 1] == '\0' && IsRunChar(buffer[start - 2]) &&
           at - start < 2 * kMaxRunChars) {
      start -= 2;
    }
    run_.clear();
    for (std::size_t k = start; k <= at; k += 2) run_ += buffer[k];
    // Big-endian text shows its first zero before the run: its last character has its zero
    // before it too, and keeps it when no zero follows.
    bigEndianLooking_ = start > 0 ? buffer[start - 1] == '\0' : zeroBefore;
    open_ = true;
    pendingChar_ = false;
    i = ContinueRun(buffer, at + 2);
    if (stopped_) return false;
    if (open_) {
      tail_.clear();
      return true;
    }
  }
  const std::size_t start = RunSuffixStart(buffer);
  zeroBeforeTail_ = start > 0 ? buffer[start - 1] == '\0' : zeroBefore;
  tail_.assign(buffer.substr(start));
  TrimTail();
  return true;
}

std::size_t Utf16RunFinder::ContinueRun(std::string_view buffer, std::size_t from) {
  std::size_t i = from;
  for (; i < buffer.size(); ++i) {
    const char c = buffer[i];
    if (pendingChar_) {
      if (c != '\0') {
        if (!bigEndianLooking_) run_.pop_back();  // its pair is broken: not part of the run
        CloseRun();
        return i;
      }
      pendingChar_ = false;
      if (run_.size() >= kMaxRunChars) {
        CloseRun();
        return i + 1;
      }
    } else {
      if (!IsRunChar(c)) {
        CloseRun();
        return i;
      }
      run_ += c;
      pendingChar_ = true;
    }
  }
  return i;
}

bool Utf16RunFinder::CloseRun() {
  open_ = false;
  pendingChar_ = false;
  if (run_.size() >= kShortestUseful && run_.find('@') != std::string::npos && !emit_(run_)) stopped_ = true;
  run_.clear();
  return !stopped_;
}

bool Utf16RunFinder::Finish() {
  if (stopped_) return false;
  if (open_) {
    if (pendingChar_ && !bigEndianLooking_) run_.pop_back();
    CloseRun();
  }
  tail_.clear();
  tail_.shrink_to_fit();
  work_.clear();
  work_.shrink_to_fit();
  return !stopped_;
}

}  // namespace quorvex::deep
