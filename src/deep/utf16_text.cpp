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
  // Every pair that counts holds a zero byte of its own: text with fewer zeros than nine pairs
  // in ten is told by one quick pass for them (every file is asked, and most hold none).
  std::size_t zeros = 0;
  for (const char* at = head.data(), *end = head.data() + head.size();
       (at = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    ++zeros;
    if (zeros * 10 >= pairs * 9) break;
  }
  if (zeros * 10 < pairs * 9) return std::nullopt;
  std::size_t little = 0;
  std::size_t big = 0;
  // Once more than a tenth of the pairs failed for both orders the answer is known: every file
  // is asked, and most are plain text that fails at its first pair.
  const std::size_t mostFailed = pairs / 10;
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
