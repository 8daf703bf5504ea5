// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_letters.h"

#include <array>
#include <cstddef>

#include "util/utf8.h"

namespace quorvex {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Ascending and disjoint. The scripts of the languages whose speakers write addresses with
// their own letters, and the marks that go with them; gaps are punctuation and symbols.
constexpr std::array<Range, 42> kLetters = {{
    {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F},  // Latin-1 letters, Latin Extended A and B
    {0x0300, 0x036F},                                      // combining diacritical marks
    {0x0370, 0x0374}, {0x0376, 0x037D}, {0x037F, 0x0385}, {0x0386, 0x0386}, {0x0388, 0x03FF},  // Greek
    {0x0400, 0x0481}, {0x0483, 0x052F},                    // Cyrillic
    {0x0531, 0x0556}, {0x0560, 0x0588},                    // Armenian
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},
    {0x05D0, 0x05EA}, {0x05EF, 0x05F2},                    // Hebrew
    {0x0610, 0x061A}, {0x0620, 0x0669}, {0x066E, 0x06D3}, {0x06D5, 0x06DC}, {0x06DF, 0x06E8},
    {0x06EA, 0x06FC},                                      // Arabic
    {0x0900, 0x0963}, {0x0966, 0x0DFF},                    // the Indic scripts, without the dandas
    {0x0E01, 0x0E3A}, {0x0E40, 0x0E4E}, {0x0E50, 0x0E59},  // Thai
    {0x10A0, 0x10FF}, {0x1100, 0x11FF},                    // Georgian, Hangul Jamo
    {0x1E00, 0x1FBC},                                      // Latin Extended Additional, Greek Extended
    {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF},  // Hiragana, Katakana
    {0x3400, 0x9FFF},                                      // CJK
    {0xAC00, 0xD7A3},                                      // Hangul syllables
}};

// Ascending and disjoint: the blocks of punctuation, spaces and symbols.
constexpr std::array<Range, 14> kSeparators = {{
    {0x0080, 0x00A9}, {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF},  // Latin-1 signs, no-break space
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7},                                      // × ÷
    {0x2000, 0x2BFF},                  // general punctuation, quotation marks, arrows, maths, shapes
    {0x3000, 0x303F},                  // CJK punctuation
    {0xE000, 0xF8FF},                  // private use
    {0xFE10, 0xFE1F}, {0xFE30, 0xFE6F},  // vertical and small forms
    {0xFF00, 0xFF0F}, {0xFFF0, 0xFFFF},  // fullwidth punctuation, specials
    {0x1F000, 0x1FAFF},                // emoji and pictographs
}};

template <std::size_t N>
bool InRanges(const std::array<Range, N>& ranges, char32_t c) {
  std::size_t low = 0;
  std::size_t high = ranges.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (c > ranges[middle].last) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < ranges.size() && c >= ranges[low].first;
}

// Pairs of a capital at an even code point followed by its small letter.
constexpr bool EvenCapitalPair(char32_t c) {
  return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) ||
         (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F) ||
         (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF) || (c >= 0x01DE && c <= 0x01EF) ||
         (c >= 0x01F8 && c <= 0x021F) || (c >= 0x0222 && c <= 0x0233);
}

// Pairs of a capital at an odd code point followed by its small letter.
constexpr bool OddCapitalPair(char32_t c) {
  return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) || (c >= 0x04C1 && c <= 0x04CE) ||
         (c >= 0x01CD && c <= 0x01DC);
}

}  // namespace

bool IsAddressLetter(char32_t codePoint) noexcept {
  return codePoint >= 0x80 && (InRanges(kLetters, codePoint) || (codePoint >= 0x20000 && codePoint <= 0x2FA1F));
}

bool IsAddressSeparator(char32_t codePoint) noexcept { return InRanges(kSeparators, codePoint); }

char32_t FoldLetter(char32_t c) noexcept {
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // À-Þ, not the multiplication sign
  if (c < 0x0100) return c;
  if (EvenCapitalPair(c)) return (c % 2 == 0) ? c + 1 : c;
  if (OddCapitalPair(c)) return (c % 2 == 1) ? c + 1 : c;
  if (c == 0x0178) return 0x00FF;                          // Ÿ
  if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return c + 0x20;  // Greek capitals
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return c + 0x25;
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return c + 0x3F;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // Cyrillic А-Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ-Џ
  if (c == 0x04C0) return 0x04CF;
  if (c >= 0x0531 && c <= 0x0556) return c + 0x30;  // Armenian
  if (c == 0x1E9E) return 0x00DF;                   // capital sharp s
  return c;
}

void FoldAddressText(std::string& text) {
  std::size_t at = 0;
  // ASCII in place, up to the first byte above it; most texts end there.
  for (; at < text.size() && static_cast<unsigned char>(text[at]) < 0x80; ++at) {
    if (text[at] >= 'A' && text[at] <= 'Z') text[at] = static_cast<char>(text[at] - 'A' + 'a');
  }
  if (at == text.size()) return;
  // A folded letter may take another number of bytes (Ÿ, ẞ), so the rest is rebuilt.
  std::string out(text, 0, at);
  out.reserve(text.size());
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte));
      ++at;
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, at);
    if (decoded.valid) {
      utf8::Append(out, FoldLetter(decoded.codePoint));
    } else {
      out.push_back(static_cast<char>(byte));
    }
    at += decoded.length;
  }
  text = std::move(out);
}

}  // namespace quorvex
