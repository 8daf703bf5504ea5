// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Scanning a text that arrives in windows, with exactly the results of ScanText on the whole
// text: the same addresses, in the same order, the second "@" passed over the same way.
//
// A window is cut after its last byte that can neither belong to a run of address characters
// nor be an "@": nothing the scan does reaches across such a byte, so the text up to it is
// scanned at once and only the bytes behind it wait for the next window. Those are run bytes
// and "@" only, and a hostile text may hold gigabytes of them; the carry is kept to what can
// still become an address (see Bound), so its memory is a few kilobytes whatever the text.
#include <cstddef>
#include <string>
#include <string_view>

#include "extraction/address_rules.h"
#include "extraction/id_headers.h"
#include "extraction/scanner.h"
#include "extraction/today_scanner.h"

namespace quorvex {

// A byte after which the scan starts afresh: not an address character once capitals are folded,
// and not an "@". Nothing the scan does reaches across one, so a text cut right in front of
// one scans as the two pieces do.
bool IsCutByte(char c) noexcept;
// The same under the rules given (IsTodayCutByte for today's).
bool IsCutByte(char c, AddressRules rules) noexcept;

class WindowedScan {
 public:
  explicit WindowedScan(AddressSink& sink, AddressRules rules = AddressRules::Classic);

  // Today's rules: what came before the first window, when the text does not begin at the
  // start of its file (a huge file's part).
  void SetTodayLook(const TodayLook& look) noexcept { look_ = look; }

  // The next window, directly following the last one. False once the sink asked to stop;
  // nothing is scanned after that.
  bool Feed(std::string_view window);
  // The end of the text: what was carried is scanned. False when the sink asked to stop.
  bool Finish();

  bool SawAtSign() const noexcept { return sawAtSign_; }
  bool Stopped() const noexcept { return stopped_; }
  // Bytes waiting for the next window: never more than kLongestCarry after a Feed.
  std::size_t Carried() const noexcept { return carry_.size(); }
  // A carry longer than this is bounded. Whatever it holds, it shrinks to a few hundred bytes,
  // so bounding it again costs no more than the bytes that came in since.
  static constexpr std::size_t kLongestCarry = 4 * 1024;

 private:
  // Scans a piece that begins and ends where nothing reaches across; under today's rules the
  // "@" signs before firstAt were judged already (see BoundToday), those from endAt on are
  // left for later.
  bool ScanPiece(std::string_view piece, std::size_t firstAt = 0, std::size_t endAt = std::string_view::npos);
  // Shrinks a carry that grew past kLongestCarry to what the rest of the text can still make
  // of it; false when the sink asked to stop.
  bool Bound();
  bool BoundToday();

  bool IsCutHere(char c) const noexcept { return cut_[static_cast<unsigned char>(c)]; }

  AddressSink& sink_;
  AddressRules rules_;
  const bool* cut_;  // the cut bytes of the rules
  TodayLook look_;  // today's rules: the look at the carry's first byte
  std::string carry_;
  // Today's rules: the carry's first bytes whose "@" signs were judged already; they stay as
  // what the next ones are judged by.
  std::size_t judged_ = 0;
  bool sawAtSign_ = false;
  bool stopped_ = false;
};

}  // namespace quorvex
