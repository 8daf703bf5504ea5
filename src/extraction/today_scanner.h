// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Today's address rules, the choice beside the classic ones:
// - local part: letters, digits and !#$%&'*+?^_`{|}~.- as an unquoted local part may hold
//   them, and letters beyond ASCII in UTF-8; 1 to 64 bytes; no dot at its start or end and no
//   two side by side; "/" and "=" (which the standard allows too) end the text before it, as
//   they do in paths, URLs and "key=value";
// - domain: labels of letters (also beyond ASCII), digits and "-", none beginning or ending
//   with "-", at most 63 bytes each and 253 in all, the last one a top-level label of today's
//   root zone;
// - whole or nothing: a candidate that would begin or end in the middle of a word (next to a
//   byte that is no valid UTF-8, an "@", an apostrophe between letters, or the soft line break
//   "=" of quoted-printable text, which cuts "kaeth=\ne@office.nl" in two) is left out, never
//   cut down to the part that fits;
// - left out as well: message identifiers in their headers (id_headers.h), and file names of
//   pictures drawn for dense screens ("icon@2x.zip"), now that labels like zip are accepted.
// Found addresses are folded to small letters, beyond ASCII too (FoldAddressText).
#include <cstddef>
#include <string_view>

#include "extraction/id_headers.h"
#include "extraction/scanner.h"

namespace quorvex {

// What a piece of a text needs to know of the text before it, and learns for the next piece.
struct TodayLook {
  IdHeaderLook headers;
  char before[3] = {0, 0, 0};  // the three bytes before the piece, the last one nearest; 0: none

  // The look for the bytes that follow piece.
  void PassOver(std::string_view piece) noexcept;
};

// Scans a piece of a text; look tells what came before it and learns what comes after.
// Only the "@" signs from firstAt up to (not including) endAt are judged: the bytes around
// them are what the rules look at, whether judged or not.
ScanSummary ScanTextToday(std::string_view piece, AddressSink& sink, TodayLook& look, std::size_t firstAt = 0,
                          std::size_t endAt = std::string_view::npos);

// How far the rules look from an "@" to judge it: back over its local part (up to 64 bytes,
// and a little more to see that it is too long, a UTF-8 letter and a soft line break) and
// ahead over its domain (up to 253 bytes, and as much more). Bytes further away change nothing.
inline constexpr std::size_t kTodayReachBack = 128;
inline constexpr std::size_t kTodayReachAhead = 320;

// A byte after which today's scan starts afresh: an ASCII byte that neither an address's run
// nor an "@" may hold. Bytes from 0x80 on never are (they may be inside a letter).
bool IsTodayCutByte(char c) noexcept;

}  // namespace quorvex
