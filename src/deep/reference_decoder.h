// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Turns the character references of HTML and XML into the characters they stand for, and "%"
// escapes into bytes where they mean one:
//   - &#109; and &#x6D; (either case of x, any number of leading zeros, the closing ";"
//     optional as browsers read it), and every name HTML5 defines (&commat; &period; &amp;
//     &uuml; ...; the few old ones like &amp also without ";", even before more letters:
//     "&uumlber" is "über"). Characters beyond ASCII come
//     out as UTF-8; invisible ones (soft hyphen, zero-width space and joiners) vanish, as they
//     do on the screen.
//   - %40 everywhere; every other %XX only inside a link: after "mailto:" or inside an href
//     attribute's value, up to the link's end (white space, a quote, "<" or ">"). A newsletter
//     writes "mailto:&#109;&#97;&#105;..." or "mailto:Hans%20Meier%20%3Chans.meier@firma.de%3E";
//     decoded, the "<" stands where it belongs and no "3Chans.meier" is left to be read.
// Everything else passes unchanged, byte for byte.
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

class ReferenceDecoder {
 public:
  using Emit = std::function<bool(std::string_view)>;

  // Passes the window on, decoded, in one or two calls of emit (none for an empty result). A
  // window without a reference and nothing held back goes on as the same view. False once
  // emit returned false.
  bool Feed(std::string_view window, const Emit& emit);
  // Nothing held back: a window without a reference start passes as it is.
  bool Idle() const noexcept { return stage_ == Stage::None; }
  // A window passed on without Feed (it holds no reference start): only remembered, for the
  // link a "%" escape in the next window may stand in.
  void PassedOver(std::string_view window) { Remember(window); }
  // Passes on what was held back: a number or an old name that ends the text is complete,
  // anything else is kept as written.
  bool Finish(const Emit& emit);

  // How far back the start of a link is looked for.
  static constexpr std::size_t kLinkLookBack = 512;

 private:
  enum class Stage { None, Amp, AmpHash, AmpHashX, Number, Name, Percent, PercentHex };

  // Steps the held-back reference by one byte. Returns how it ended, if it did.
  enum class Step { Going, Matched, MatchedBefore, Failed };
  Step Advance(char c);
  // Set decoded_ to the characters the finished reference stands for; false (Failed) when it
  // stands for none.
  bool DecodeNumber();
  Step DecodeName(bool terminated);
  // Passes on the bytes of the held-back reference as they stood in the text.
  bool EmitLiteral(const Emit& emit) const;
  void Reset() noexcept;
  // Whether a "%" at window[at] lies inside a link.
  bool InLink(std::string_view window, std::size_t at) const;
  void Remember(std::string_view window);

  Stage stage_ = Stage::None;
  bool hex_ = false;
  char x_ = 'x';
  std::uint64_t zeros_ = 0;
  std::string digits_;  // significant digits, at most seven kept
  std::string name_;
  bool percentInLink_ = false;
  char percentHigh_ = 0;
  std::string decoded_;
  std::string out_;
  std::string recent_;  // the last bytes fed, up to kLinkLookBack
};

// The whole text at once, for short texts (attribute values, tests).
std::string DecodeReferences(std::string_view text);

// An attribute value: its references decoded, and when it is a link ("mailto:..." or a URL)
// its "%" escapes too.
std::string DecodeAttributeValue(std::string_view value);

}  // namespace quorvex::deep
