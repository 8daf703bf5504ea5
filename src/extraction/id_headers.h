// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Where a text holds a mail's message identifiers: the headers Message-ID, References,
// In-Reply-To and Content-ID, with their continuation lines (that begin with a space or a
// tab). An identifier has the shape of an address (20240115093012.ga48213@mail.host.de) but
// is none; today's rules leave out what stands in such a header.
//
// A text may come in pieces (windows, a huge file's parts), so what is known of the line at a
// piece's end is carried to the next one (IdHeaderLook). A header counts for kIdHeaderReach
// bytes from its name on: a part of a huge file learns everything that matters from that many
// bytes before it, and finds exactly what a scan of the whole file finds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quorvex {

inline constexpr std::uint64_t kIdHeaderReach = 16 * 1024;

struct IdHeaderLook {
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t offset = 0;      // where in the whole text the next piece begins
  std::uint64_t header = kNone;  // where the name of the header stands whose line reaches there
  bool lineStart = true;         // the next piece begins a line
};

// True when text begins with one of the four header names, in any case, and its ":" right
// behind it.
bool StartsIdHeader(std::string_view text) noexcept;

// Asked about ascending positions of one piece; linear in the piece's length over all asks.
class IdHeaderTracker {
 public:
  IdHeaderTracker(std::string_view piece, const IdHeaderLook& look) noexcept;
  // Whether the byte at position stands in an identifier header, within reach of its name.
  bool InIdHeader(std::size_t position) noexcept;
  // What the next piece needs to know.
  IdHeaderLook After() noexcept;
  // What a piece that began at position (not before the last position asked about) would
  // need to know: the bytes from there on only served to see a header name whole.
  IdHeaderLook LookAt(std::size_t position) noexcept;

 private:
  // Where the name of the header of position's logical line stands (kNone: no such header).
  std::uint64_t HeaderOf(std::size_t position) noexcept;

  std::string_view piece_;
  IdHeaderLook look_;
  std::size_t knownAt_ = 0;
  std::uint64_t knownHeader_ = IdHeaderLook::kNone;
};

// The look after a piece that is not scanned (no "@" in it yet, or bytes before a huge file's
// part).
void PassOver(IdHeaderLook& look, std::string_view piece) noexcept;

}  // namespace quorvex
