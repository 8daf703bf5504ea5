// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/windowed_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "extraction/address_rules.h"

namespace quorvex {

namespace {

// A byte after which the scan starts afresh: not an address character once capitals are
// folded, and not an "@" (whose domain run, or whose being passed over, depends on what
// follows).
constexpr std::array<bool, 256> BuildCutTable() {
  std::array<bool, 256> cut{};
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    cut[static_cast<std::size_t>(code)] = !IsAddressChar(c) && c != '@';
  }
  return cut;
}

constexpr std::array<bool, 256> kCut = BuildCutTable();

std::array<bool, 256> BuildTodayCutTable() {
  std::array<bool, 256> cut{};
  for (int code = 0; code < 256; ++code) cut[static_cast<std::size_t>(code)] = IsTodayCutByte(static_cast<char>(code));
  return cut;
}

const std::array<bool, 256> kTodayCut = BuildTodayCutTable();

bool IsCut(char c) { return kCut[static_cast<unsigned char>(c)]; }

bool IsSpecial(char c) { return c == '.' || c == '-' || c == '_'; }
bool IsAlnum(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return IsAlnumChar(c);
}

// Shrinks the run of address bytes text[begin, end) to one that gives the same candidates
// whatever follows it: each part of a candidate is trimmed to a letter or digit at both ends
// and refused when two of ".", "-", "_" stand side by side in it. So three or more of them in
// a row act as two; and when the run from its first letter or digit to its last is longer
// than a part may be, every candidate it can begin is too long and is refused, as it is for
// "a..a" standing in for that stretch.
void ShrinkRun(std::string& text, std::size_t begin, std::size_t end, std::size_t longestPart) {
  std::size_t write = begin;
  std::size_t specialsInRow = 0;
  for (std::size_t read = begin; read < end; ++read) {
    specialsInRow = IsSpecial(text[read]) ? specialsInRow + 1 : 0;
    if (specialsInRow <= 2) text[write++] = text[read];
  }
  text.erase(write, end - write);
  std::size_t first = begin;
  while (first < write && !IsAlnum(text[first])) ++first;
  std::size_t last = write;
  while (last > first && !IsAlnum(text[last - 1])) --last;
  if (last - first > longestPart) {
    static constexpr std::string_view kRefused = "a..a";
    text.replace(first, last - first, kRefused);
  }
}

}  // namespace

bool IsCutByte(char c) noexcept { return IsCut(c); }

bool IsCutByte(char c, AddressRules rules) noexcept {
  return rules == AddressRules::Classic ? IsCut(c) : kTodayCut[static_cast<unsigned char>(c)];
}

WindowedScan::WindowedScan(AddressSink& sink, AddressRules rules)
    : sink_(sink), rules_(rules), cut_(rules == AddressRules::Classic ? kCut.data() : kTodayCut.data()) {}

bool WindowedScan::Feed(std::string_view window) {
  if (stopped_) return false;
  std::size_t first = 0;
  while (first < window.size() && !IsCutHere(window[first])) ++first;
  if (first == window.size()) {
    carry_.append(window);
    return carry_.size() <= kLongestCarry || Bound();
  }

  std::size_t bodyStart = 0;
  if (!carry_.empty()) {
    // What the last window left, joined with this one's start up to its first cut.
    carry_.append(window.substr(0, first + 1));
    const bool goOn = ScanPiece(carry_, judged_);
    carry_.clear();
    judged_ = 0;
    if (!goOn) return false;
    bodyStart = first + 1;
  }

  std::size_t last = window.size() - 1;
  while (!IsCutHere(window[last])) --last;  // stops at first at the latest
  if (last + 1 > bodyStart && !ScanPiece(window.substr(bodyStart, last + 1 - bodyStart))) return false;
  carry_.assign(window.substr(last + 1));
  judged_ = 0;
  return carry_.size() <= kLongestCarry || Bound();
}

bool WindowedScan::BoundToday() {
  // Today's rules judge an "@" by the bytes within reach of it alone, and never pass one over
  // for another: the "@" signs that have all their reach ahead in the carry are judged now,
  // and of the bytes before them only the reach back of those still to come is kept.
  const std::size_t judgedEnd = carry_.size() - kTodayReachAhead;
  const std::size_t keepFrom = judgedEnd - kTodayReachBack;
  const IdHeaderLook headersAtStart = look_.headers;
  if (!ScanPiece(carry_, judged_, judgedEnd)) return false;
  look_.headers = IdHeaderTracker(carry_, headersAtStart).LookAt(keepFrom);
  for (std::size_t i = 0; i < 3; ++i) look_.before[i] = carry_[keepFrom - 3 + i];
  carry_.erase(0, keepFrom);
  judged_ = judgedEnd - keepFrom;
  return true;
}

bool WindowedScan::Bound() {
  if (rules_ == AddressRules::Today) return BoundToday();
  // The carry begins where the scan starts afresh and holds run bytes and "@" only. Whatever
  // comes next cannot change the fate of an "@" whose domain run already ended at a later "@"
  // (that one is passed over, and the scan starts afresh behind it), nor of an "@" with no run
  // before it: up to the last such point the carry is scanned now.
  const std::string_view carried(carry_);
  std::size_t settled = 0;
  for (std::size_t from = 0;;) {
    const std::size_t at = carried.find('@', from);
    if (at == std::string_view::npos) break;
    if (at == from) {
      from = settled = at + 1;
      continue;
    }
    const std::size_t domainEnd = carried.find('@', at + 1);
    if (domainEnd == std::string_view::npos) break;
    from = settled = domainEnd + 1;
  }
  if (settled > 0) {
    if (!ScanPiece(carried.substr(0, settled))) return false;
    carry_.erase(0, settled);
  }
  // Left: a run that is still waiting for its "@", or a run, one "@" and a domain run that is
  // still growing.
  const std::size_t at = carry_.find('@');
  if (at == std::string::npos) {
    ShrinkRun(carry_, 0, carry_.size(), kLongestLocalPart);
  } else {
    ShrinkRun(carry_, at + 1, carry_.size(), kLongestDomainPart);
    ShrinkRun(carry_, 0, at, kLongestLocalPart);
  }
  return true;
}

bool WindowedScan::Finish() {
  if (stopped_) return false;
  const bool goOn = ScanPiece(carry_, judged_);
  carry_.clear();
  carry_.shrink_to_fit();
  judged_ = 0;
  return goOn;
}

bool WindowedScan::ScanPiece(std::string_view piece, std::size_t firstAt, std::size_t endAt) {
  if (!sawAtSign_) {
    const std::size_t judgedEnd = std::min(endAt, piece.size());
    if (std::memchr(piece.data(), '@', judgedEnd) == nullptr) {
      // Today's rules follow the lines even before the first "@": a header seen here may hold it.
      if (rules_ == AddressRules::Today) look_.PassOver(piece);
      return true;
    }
    sawAtSign_ = true;
  }
  const ScanSummary summary = rules_ == AddressRules::Classic ? ScanText(piece, sink_)
                                                             : ScanTextToday(piece, sink_, look_, firstAt, endAt);
  if (summary.stopped) stopped_ = true;
  return !stopped_;
}

}  // namespace quorvex
