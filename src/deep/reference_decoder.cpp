// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/reference_decoder.h"

#include <algorithm>

#include "deep/byte_scan.h"
#include "deep/html_entities.h"

namespace quorvex::deep {

namespace {

constexpr std::size_t kMaxSignificantDigits = 7;  // 1114111, the last code point

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
unsigned HexValue(char c) {
  if (IsDecimal(c)) return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Characters a reader never sees: written between the letters of an address, they are not
// part of it on the screen either.
bool Invisible(std::uint32_t code) {
  return code == 0xAD || (code >= 0x200B && code <= 0x200D) || code == 0x2060 || code == 0xFEFF;
}

void AppendCharacter(std::string& out, std::uint32_t code) {
  if (!Invisible(code)) AppendUtf8(out, code);
}

// Where a link's text ends.
bool EndsLink(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '"' || c == '\'' || c == '<' ||
         c == '>' || c == '\0';
}

}  // namespace

void ReferenceDecoder::Reset() noexcept {
  stage_ = Stage::None;
  hex_ = false;
  zeros_ = 0;
  digits_.clear();
  name_.clear();
}

bool ReferenceDecoder::EmitLiteral(const Emit& emit) const {
  std::string literal;
  switch (stage_) {
    case Stage::None: return true;
    case Stage::Amp: literal = "&"; break;
    case Stage::AmpHash: literal = "&#"; break;
    case Stage::AmpHashX: literal = {'&', '#', x_}; break;
    case Stage::Number: {
      literal = "&#";
      if (hex_) literal += x_;
      if (!emit(literal)) return false;
      // The zeros were counted, not kept: they go on in pieces, so that a reference with
      // gigabytes of them costs no more memory on its way out than on its way in.
      static const std::string kZeros(64 * 1024, '0');
      for (std::uint64_t left = zeros_; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeros.size()));
        if (!emit(std::string_view(kZeros).substr(0, piece))) return false;
        left -= piece;
      }
      return digits_.empty() || emit(digits_);
    }
    case Stage::Name: literal = "&" + name_; break;
    case Stage::Percent: literal = "%"; break;
    case Stage::PercentHex: literal = {'%', percentHigh_}; break;
  }
  return emit(literal);
}

bool ReferenceDecoder::DecodeNumber() {
  if (digits_.empty()) return false;
  std::uint32_t code = 0;
  for (char c : digits_) code = code * (hex_ ? 16 : 10) + HexValue(c);
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  decoded_.clear();
  AppendCharacter(decoded_, code);
  return true;
}

ReferenceDecoder::Step ReferenceDecoder::DecodeName(bool terminated) {
  decoded_.clear();
  if (const std::optional<EntityEntry> entry = LookUpEntity(name_, terminated)) {
    AppendCharacter(decoded_, entry->first);
    if (entry->second != 0) AppendCharacter(decoded_, entry->second);
    return terminated ? Step::Matched : Step::MatchedBefore;
  }
  // As browsers read text: an old name that begins the word stands for its character, and the
  // rest of the word follows ("&uumlber" is "über").
  for (std::size_t length = name_.size() - 1; length >= 2; --length) {
    if (const std::optional<EntityEntry> entry = LookUpEntity(std::string_view(name_).substr(0, length), false)) {
      AppendCharacter(decoded_, entry->first);
      decoded_.append(name_, length);
      return Step::MatchedBefore;
    }
  }
  return Step::Failed;
}

// Matched: the byte completed the reference and belongs to it. MatchedBefore: the reference
// ended before this byte, which is ordinary text again. Failed: no reference; the held bytes
// are plain text and this byte must be looked at afresh.
ReferenceDecoder::Step ReferenceDecoder::Advance(char c) {
  switch (stage_) {
    case Stage::None: return Step::Failed;
    case Stage::Amp:
      if (c == '#') { stage_ = Stage::AmpHash; return Step::Going; }
      if (!IsAlpha(c)) return Step::Failed;
      stage_ = Stage::Name;
      name_ = c;
      return Step::Going;
    case Stage::AmpHash:
      if (c == 'x' || c == 'X') { stage_ = Stage::AmpHashX; x_ = c; return Step::Going; }
      if (!IsDecimal(c)) return Step::Failed;
      stage_ = Stage::Number;
      hex_ = false;
      return Advance(c);
    case Stage::AmpHashX:
      if (!IsHex(c)) return Step::Failed;
      stage_ = Stage::Number;
      hex_ = true;
      return Advance(c);
    case Stage::Number:
      if (hex_ ? IsHex(c) : IsDecimal(c)) {
        if (digits_.empty() && c == '0') { ++zeros_; return Step::Going; }
        // One more digit than the last code point has: plain text from here on.
        if (digits_.size() == kMaxSignificantDigits) return Step::Failed;
        digits_ += c;
        return Step::Going;
      }
      if (!DecodeNumber()) return Step::Failed;
      return c == ';' ? Step::Matched : Step::MatchedBefore;
    case Stage::Name:
      if ((IsAlpha(c) || IsDecimal(c)) && name_.size() < kMaxEntityNameBytes) {
        name_ += c;
        return Step::Going;
      }
      return DecodeName(c == ';');
    case Stage::Percent:
      if (!IsHex(c)) return Step::Failed;
      stage_ = Stage::PercentHex;
      percentHigh_ = c;
      return Step::Going;
    case Stage::PercentHex: {
      if (!IsHex(c)) return Step::Failed;
      const auto byte = static_cast<char>(HexValue(percentHigh_) << 4 | HexValue(c));
      if (byte != '@' && !percentInLink_) return Step::Failed;
      decoded_.assign(1, byte);
      return Step::Matched;
    }
  }
  return Step::Failed;
}

bool ReferenceDecoder::InLink(std::string_view window, std::size_t at) const {
  const std::size_t reach = std::min(at + recent_.size(), kLinkLookBack);
  // The byte `back` places before the "%".
  const auto before = [&](std::size_t back) {
    return back <= at ? window[at - back] : recent_[recent_.size() - (back - at)];
  };
  // Whether word ends `back` places before the "%".
  const auto spells = [&](std::size_t back, std::string_view word) {
    if (back + word.size() - 1 > reach) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (Lower(before(back + word.size() - 1 - k)) != word[k]) return false;
    }
    return true;
  };
  for (std::size_t back = 1; back <= reach; ++back) {
    const char c = before(back);
    if (c == ':' && spells(back, "mailto:")) return true;
    if (c == '=' && spells(back, "href=")) return true;
    if (EndsLink(c)) return (c == '"' || c == '\'') && spells(back + 1, "href=");
  }
  return false;
}

void ReferenceDecoder::Remember(std::string_view window) {
  if (window.size() >= kLinkLookBack) {
    recent_.assign(window.substr(window.size() - kLinkLookBack));
    return;
  }
  const std::size_t keep = std::min(recent_.size(), kLinkLookBack - window.size());
  recent_.erase(0, recent_.size() - keep);
  recent_.append(window);
}

bool ReferenceDecoder::Feed(std::string_view window, const Emit& emit) {
  if (window.empty()) return true;
  std::size_t next = stage_ == Stage::None ? FindReferenceStart(window, 0) : 0;
  if (next == std::string_view::npos) {
    Remember(window);
    return emit(window);
  }

  // Where the held reference began in this window; npos when it began in an earlier one, so
  // that its bytes are no longer in any window and must be rebuilt if it fails.
  std::size_t refStart = std::string_view::npos;
  bool heldFromBefore = stage_ != Stage::None;
  std::size_t flushed = 0;  // window bytes before this are in out_ (or were passed on)
  bool changed = false;
  out_.clear();

  std::size_t i = next;
  while (i < window.size()) {
    if (stage_ == Stage::None) {
      i = FindReferenceStart(window, i);
      if (i == std::string_view::npos) break;
      stage_ = window[i] == '&' ? Stage::Amp : Stage::Percent;
      if (stage_ == Stage::Percent) percentInLink_ = InLink(window, i);
      refStart = i;
      heldFromBefore = false;
      ++i;
      continue;
    }
    const Step step = Advance(window[i]);
    if (step == Step::Going) { ++i; continue; }
    if (step == Step::Failed) {
      if (heldFromBefore) {
        // Its bytes came in earlier windows and this one up to here: they go out first, as
        // they were, ahead of everything else of this window.
        if (!EmitLiteral(emit)) return false;
        changed = true;
        flushed = i;
      }
      Reset();
      heldFromBefore = false;
      continue;  // this byte again, as ordinary text or the start of a new reference
    }
    // Matched: the text before the reference, then what it stands for.
    const std::size_t end = step == Step::Matched ? i + 1 : i;
    if (!heldFromBefore) out_.append(window.substr(flushed, refStart - flushed));
    out_ += decoded_;
    changed = true;
    flushed = end;
    Reset();
    heldFromBefore = false;
    i = end;
  }
  Remember(window);

  // A reference still open at the window's end waits, its bytes not passed on yet.
  const std::size_t keepFrom = stage_ != Stage::None && !heldFromBefore ? refStart : window.size();
  const std::size_t passEnd = stage_ != Stage::None && heldFromBefore ? flushed : keepFrom;
  if (!changed) return passEnd == 0 || emit(window.substr(0, passEnd));
  if (passEnd > flushed) out_.append(window.substr(flushed, passEnd - flushed));
  return out_.empty() || emit(out_);
}

bool ReferenceDecoder::Finish(const Emit& emit) {
  if (stage_ == Stage::None) return true;
  out_.clear();
  // A number or an old name needs no ";": one that ends the text is complete.
  if ((stage_ == Stage::Number && DecodeNumber()) || (stage_ == Stage::Name && DecodeName(false) != Step::Failed)) {
    out_ = decoded_;
  } else {
    const bool goOn = EmitLiteral(emit);
    Reset();
    return goOn;
  }
  Reset();
  return out_.empty() || emit(out_);
}

namespace {

// The whole text through a decoder that has seen `before`.
std::string DecodeWhole(std::string_view text, std::string_view before) {
  std::string decoded;
  const ReferenceDecoder::Emit append = [&decoded](std::string_view piece) {
    decoded.append(piece);
    return true;
  };
  ReferenceDecoder decoder;
  decoder.PassedOver(before);
  decoder.Feed(text, append);
  decoder.Finish(append);
  return decoded;
}

}  // namespace

std::string DecodeReferences(std::string_view text) { return DecodeWhole(text, {}); }

std::string DecodeAttributeValue(std::string_view value) {
  // As the value of an href: a "%" escape anywhere in it lies inside the link.
  return DecodeWhole(value, value.find(':') != std::string_view::npos ? "href=\"" : "");
}

}  // namespace quorvex::deep
