// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The streaming "@" reference decoder against a plain one written straight from the forms
// (&#64; &#x40; with leading zeros and an optional ";", &commat;, %40), in windows of any
// size.
//
// Input: one byte (the window size less one), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deep/at_reference_decoder.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::testing::EscapeBytes;

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// How many bytes at `at` form a reference to "@", or 0.
std::size_t ReferenceLength(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.substr(0, 3) == "%40") return 3;
  if (rest.substr(0, 8) == "&commat;") return 8;
  if (rest.substr(0, 2) != "&#") return 0;
  std::size_t i = 2;
  const bool hex = i < rest.size() && (rest[i] == 'x' || rest[i] == 'X');
  if (hex) ++i;
  const std::size_t digitsStart = i;
  while (i < rest.size() && IsDigit(rest[i], hex)) ++i;
  if (i == digitsStart) return 0;
  std::string_view digits = rest.substr(digitsStart, i - digitsStart);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits != (hex ? "40" : "64")) return 0;
  return i < rest.size() && rest[i] == ';' ? i + 1 : i;
}

std::string PlainDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = ReferenceLength(text, i);
    if (length > 0) {
      out += '@';
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::size_t window = 1 + input.Byte();
  const std::string_view text = input.Rest();
  const std::string expected = PlainDecode(text);

  std::string out;
  const quorvex::deep::AtReferenceDecoder::Emit append = [&out](std::string_view piece) {
    if (piece.empty()) quorvex::fuzz::Broken("an empty piece");
    out.append(piece);
    return true;
  };
  quorvex::deep::AtReferenceDecoder decoder;
  for (std::size_t offset = 0; offset < text.size(); offset += window) {
    const std::string copy(text.substr(offset, window));
    decoder.Feed(copy, append);
  }
  decoder.Finish(append);
  if (out != expected) {
    quorvex::fuzz::Broken("windows of " + std::to_string(window) + " on " + EscapeBytes(text) + "\n  expected: " +
                          EscapeBytes(expected) + "\n  decoded:  " + EscapeBytes(out));
  }
  return 0;
}
