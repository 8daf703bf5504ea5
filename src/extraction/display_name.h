// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The display name a text gives an address, read from the bytes around it as the scan finds
// the address there.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex {

// A name longer than this is cut, at a character's start: a display name is a person's or a
// team's name, and a run of text that only looks like one must not fill an address book.
inline constexpr std::size_t kMostNameBytes = 128;

// The name written with the address whose run of address bytes is text[begin, end):
//   Max Mustermann <max@firma.de>          at the start of a line or after a comma
//   "Mustermann, Max" <max@firma.de>       anywhere
//   and in the header lines From, To, Cc, Reply-To and Sender (folded ones too) any phrase
//   before <...> back to the field's colon or a comma, and the old form
//   max@firma.de (Max Mustermann).
// Quotes are taken off and their escapes undone, each run of blanks and line breaks becomes
// one space, a name that holds an "@" is none. Empty when there is no name; the result lives
// in text or in scratch. Reads at most a few hundred bytes before and after the run, never
// outside text.
std::string_view DisplayNameAt(std::string_view text, std::size_t begin, std::size_t end, std::string& scratch);

}  // namespace quorvex
