// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/windowed_scan.h"

#include <array>
#include <cstring>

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

}  // namespace

bool IsCutByte(char c) noexcept { return IsCut(c); }

bool IsCutByte(char c, AddressRules rules) noexcept {
  return rules == AddressRules::Classic ? IsCut(c) : kTodayCut[static_cast<unsigned char>(c)];
}

WindowedScan::WindowedScan(Hooks& hooks, AddressRules rules)
    : hooks_(hooks), rules_(rules), cut_(rules == AddressRules::Classic ? kCut.data() : kTodayCut.data()) {}

bool WindowedScan::Feed(std::string_view window) {
  if (stopped_) return false;
  std::size_t first = 0;
  while (first < window.size() && !IsCutHere(window[first])) ++first;
  if (first == window.size()) {
    carry_.append(window);
    return true;
  }

  std::size_t bodyStart = 0;
  if (!carry_.empty()) {
    // What the last window left, joined with this one's start up to its first cut.
    carry_.append(window.substr(0, first + 1));
    const bool goOn = ScanPiece(carry_);
    carry_.clear();
    if (!goOn) return false;
    bodyStart = first + 1;
  }

  std::size_t last = window.size() - 1;
  while (!IsCutHere(window[last])) --last;  // stops at first at the latest
  if (last + 1 > bodyStart && !ScanPiece(window.substr(bodyStart, last + 1 - bodyStart))) return false;
  carry_.assign(window.substr(last + 1));
  return true;
}

bool WindowedScan::Finish() {
  if (stopped_) return false;
  const bool goOn = ScanPiece(carry_);
  carry_.clear();
  carry_.shrink_to_fit();
  return goOn;
}

bool WindowedScan::ScanPiece(std::string_view piece) {
  if (!sawAtSign_) {
    if (std::memchr(piece.data(), '@', piece.size()) == nullptr) {
      // Today's rules follow the lines even before the first "@": a header seen here may hold it.
      if (rules_ == AddressRules::Today) look_.PassOver(piece);
      return true;
    }
    sawAtSign_ = true;
    filters_ = hooks_.FiltersAtFirstAtSign();
  }
  const ScanSummary summary = rules_ == AddressRules::Classic ? ScanText(piece, filters_, hooks_)
                                                             : ScanTextToday(piece, filters_, hooks_, look_);
  if (summary.stopped) stopped_ = true;
  return !stopped_;
}

}  // namespace quorvex
