// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Turns the ways HTML, XML and URLs write "@" into "@": &#64; and &#x40; (either case of x,
// any number of leading zeros, the closing ";" optional as browsers read it), &commat; and
// %40. Everything else passes unchanged, byte for byte.
//
// The text arrives in windows; a reference cut by a window's end is held back (as a few
// numbers, not as bytes, so a reference with a million leading zeros costs nothing) until the
// next window tells whether it is one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvex::deep {

class AtReferenceDecoder {
 public:
  using Emit = std::function<bool(std::string_view)>;

  // Passes the window on, decoded, in one or two calls of emit (none for an empty result). A
  // window without '&' and '%' and nothing held back goes on as the same view. False once
  // emit returned false.
  bool Feed(std::string_view window, const Emit& emit);
  // Nothing held back: a window without a reference start passes as it is.
  bool Idle() const noexcept { return stage_ == Stage::None; }
  // Passes on what was held back: "@" for a number that ends the text, else unchanged.
  bool Finish(const Emit& emit);

 private:
  enum class Stage { None, Amp, AmpHash, AmpHashX, Number, Name, Percent, Percent4 };

  // Steps the held-back reference by one byte. Returns how it ended, if it did.
  enum class Step { Going, Matched, MatchedBefore, Failed };
  Step Advance(char c);
  // The bytes of the held-back reference as they stood in the text.
  void AppendLiteral(std::string& out) const;
  void Reset() noexcept;

  Stage stage_ = Stage::None;
  bool hex_ = false;
  char x_ = 'x';
  std::uint64_t zeros_ = 0;
  std::string digits_;  // significant digits, at most two kept
  std::size_t nameMatched_ = 0;
  std::string out_;
};

// The whole text at once, for short texts (attribute values, tests).
std::string DecodeAtReferences(std::string_view text);

}  // namespace quorvex::deep
