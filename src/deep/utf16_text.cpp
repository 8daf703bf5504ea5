// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/utf16_text.h"

#include <cstring>

namespace quorvex::deep {

namespace {

// A byte that stands for a character of ordinary text in the low half of a code unit.
bool IsTextByte(unsigned char b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b != 0x7f); }

char Transcribe(unsigned char low, unsigned char high) {
  return high == 0 && low != 0 && low < 0x80 ? static_cast<char>(low) : ' ';
}

}  // namespace

std::optional<Utf16Order> DetectUtf16(std::string_view head) {
  if (head.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    // FF FE 00 00 is UTF-32; that stays plain.
    if (b0 == 0xff && b1 == 0xfe && !(head.size() >= 4 && head[2] == '\0' && head[3] == '\0')) {
      return Utf16Order::LittleEndian;
    }
    if (b0 == 0xfe && b1 == 0xff) return Utf16Order::BigEndian;
  }
  // Without a mark: at least two characters, and nine pairs in ten alike.
  const std::size_t pairs = head.size() / 2;
  if (pairs < 2) return std::nullopt;
  // Once more than a tenth of the pairs failed for both orders the answer is known: every file
  // is asked, and most are plain text that fails at its first pair.
  const std::size_t mostFailed = pairs / 10;
  // A pair without a zero byte fails for both orders, and each zero byte saves at most one
  // pair: while the zero bytes in the first pairs leave more than mostFailed of them without
  // one, the answer is no. Counting them is one quick pass for text, which holds none, and a
  // few steps for binary bytes, which hold a few; where they are many the pairs are looked at.
  {
    std::size_t zeros = 0;
    const char* at = head.data();
    for (std::size_t look = mostFailed + 1; look <= pairs && zeros * 4 <= look; look = mostFailed + 1 + zeros) {
      const char* const end = head.data() + 2 * look;
      while (at < end) {
        const void* const zero = std::memchr(at, 0, static_cast<std::size_t>(end - at));
        if (zero == nullptr) {
          at = end;
          break;
        }
        ++zeros;
        at = static_cast<const char*>(zero) + 1;
      }
      if (zeros < look && look - zeros > mostFailed) return std::nullopt;
    }
  }
  std::size_t little = 0;
  std::size_t big = 0;
  for (std::size_t i = 0, seen = 1; i + 1 < head.size(); i += 2, ++seen) {
    const auto first = static_cast<unsigned char>(head[i]);
    const auto second = static_cast<unsigned char>(head[i + 1]);
    if (second == 0 && IsTextByte(first)) ++little;
    if (first == 0 && IsTextByte(second)) ++big;
    if (seen - little > mostFailed && seen - big > mostFailed) return std::nullopt;
  }
  if (little * 10 >= pairs * 9) return Utf16Order::LittleEndian;
  if (big * 10 >= pairs * 9) return Utf16Order::BigEndian;
  return std::nullopt;
}

std::string_view Utf16Transcriber::Feed(std::string_view window) {
  out_.clear();
  std::size_t i = 0;
  const auto unit = [this](char a, char b) {
    const auto first = static_cast<unsigned char>(a);
    const auto second = static_cast<unsigned char>(b);
    out_ += order_ == Utf16Order::LittleEndian ? Transcribe(first, second) : Transcribe(second, first);
  };
  if (haveOdd_ && !window.empty()) {
    unit(odd_, window[0]);
    haveOdd_ = false;
    i = 1;
  }
  out_.reserve(out_.size() + (window.size() - i) / 2);
  for (; i + 1 < window.size(); i += 2) unit(window[i], window[i + 1]);
  if (i < window.size()) {
    haveOdd_ = true;
    odd_ = window[i];
  }
  return out_;
}

}  // namespace quorvex::deep
