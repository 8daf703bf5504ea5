// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Letters beyond ASCII as today's address rules see them: which code points may stand in a
// local part or a domain label (letters and the marks that combine with them, of the scripts
// addresses are written in), and how capitals are folded to small letters.
#include <string>
#include <string_view>

namespace quorvex {

// A letter, digit or combining mark of the scripts covered, above U+007F. Punctuation, spaces,
// quotation marks, symbols and emoji are not: they end an address.
bool IsAddressLetter(char32_t codePoint) noexcept;

// Punctuation, spaces, quotation marks, symbols and emoji above U+007F: what may stand next to
// an address without being part of it. A code point that is neither this nor an address
// letter (IPA, modifier letters, scripts not covered) belongs to a word the rules cannot
// judge, and an address touching it is left out whole.
bool IsAddressSeparator(char32_t codePoint) noexcept;

// The small letter of a capital above U+007F; any other code point unchanged. Never folds to
// ASCII (the Kelvin sign stays what it is), so a text without ASCII capitals keeps its ASCII.
char32_t FoldLetter(char32_t codePoint) noexcept;

// Capitals folded to small letters, A-Z and those above: the form the list keeps and compares
// under today's rules. Bytes that are no valid UTF-8 are left as they are.
void FoldAddressText(std::string& text);

}  // namespace quorvex
