// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The shape rules of an address and the table of accepted top-level labels.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex {

// Which rules decide what an address is: the classic ones (the default, unchanged: a-z, 0-9,
// ".", "-", "_", 252 top-level labels), or today's (today_scanner.h: every label of today's
// root zone, "+" and the like, letters beyond ASCII, each address whole or not at all).
enum class AddressRules : unsigned char { Classic, Today };

// a-z, 0-9, ".", "-", "_" by code. Capitals are not address characters: the scanner folds
// them before asking.
constexpr bool IsAddressChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}
constexpr bool IsAlnumChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
// The same for a text of one character; the empty text is neither.
constexpr bool IsAddressChar(std::string_view oneChar) noexcept {
  return !oneChar.empty() && IsAddressChar(oneChar.front());
}
constexpr bool IsAlnumChar(std::string_view oneChar) noexcept {
  return !oneChar.empty() && IsAlnumChar(oneChar.front());
}

// Capitals A-Z to small letters, in place: the list keeps and compares addresses so.
void FoldCapitals(std::string& text) noexcept;

// Drops characters that are not letters or digits from the front, then from the back.
void TrimToAlnum(std::string& text);

// True when two characters that are not letters or digits stand side by side.
bool HasSpecialPair(std::string_view text) noexcept;

// 252 labels, each preceded by "/", the last also followed by one: 768 characters.
extern const std::string_view kTopLevelDomains;

// The longest local part and domain part an address may have, as mail systems limit them
// (RFC 5321); a longer candidate is no address. Keeps the scan of a text that is one endless
// run of address characters (a hex dump, a stream of zeros) in bounded memory.
constexpr std::size_t kLongestLocalPart = 64;
constexpr std::size_t kLongestDomainPart = 255;

// Exact, case-sensitive match of "/" + label + "/" in the table.
bool IsAcceptedTopLevel(std::string_view label) noexcept;

}  // namespace quorvex
