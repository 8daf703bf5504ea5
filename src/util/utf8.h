// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Strict UTF-8 decoding and encoding, one code point at a time. Invalid input is reported,
// never repaired, so callers can pass such bytes through untouched.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::utf8 {

struct Decoded {
  char32_t codePoint = 0;
  std::size_t length = 1;  // bytes taken from the text; 1 for an invalid byte
  bool valid = false;
};

// Decodes the code point starting at text[position]; position must be inside the text.
// Overlong forms, surrogates, values above U+10FFFF and cut-off sequences are invalid;
// an invalid sequence covers exactly one byte.
Decoded DecodeAt(std::string_view text, std::size_t position) noexcept;

// Appends the UTF-8 form of a valid code point.
void Append(std::string& out, char32_t codePoint);

}  // namespace quorvex::utf8
