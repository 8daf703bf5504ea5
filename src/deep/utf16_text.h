// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Whole UTF-16 text files, transcribed to one byte per character: ASCII stays, every other
// code unit (umlauts, surrogates, the byte-order mark) becomes a space, which ends an address
// as the scan of the original text would.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::deep {

enum class Utf16Order { LittleEndian, BigEndian };

// The byte order of a text that looks like UTF-16 from its first bytes: a byte-order mark, or
// without one, nearly every pair holding one zero byte on the same side and a text byte on
// the other. Nothing for anything else.
std::optional<Utf16Order> DetectUtf16(std::string_view head);

class Utf16Transcriber {
 public:
  explicit Utf16Transcriber(Utf16Order order) : order_(order) {}
  // The window's complete code units, transcribed; an odd last byte waits for its partner.
  std::string_view Feed(std::string_view window);

 private:
  Utf16Order order_;
  bool haveOdd_ = false;
  char odd_ = 0;
  std::string out_;
};

}  // namespace quorvex::deep
