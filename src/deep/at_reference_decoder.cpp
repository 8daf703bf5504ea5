// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/at_reference_decoder.h"

#include "deep/byte_scan.h"

namespace quorvex::deep {

namespace {

constexpr std::string_view kName = "commat;";

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only where a reference may begin: an '&' or '%' that cannot start one is plain text, and
// the byte after it is looked at afresh anyway.
std::size_t FindStart(std::string_view text, std::size_t from) { return FindReferenceStart(text, from); }

}  // namespace

void AtReferenceDecoder::Reset() noexcept {
  stage_ = Stage::None;
  hex_ = false;
  zeros_ = 0;
  digits_.clear();
  nameMatched_ = 0;
}

void AtReferenceDecoder::AppendLiteral(std::string& out) const {
  switch (stage_) {
    case Stage::None: return;
    case Stage::Amp: out += '&'; return;
    case Stage::AmpHash: out += "&#"; return;
    case Stage::AmpHashX: out += "&#"; out += x_; return;
    case Stage::Number:
      out += "&#";
      if (hex_) out += x_;
      out.append(zeros_, '0');
      out += digits_;
      return;
    case Stage::Name: out += '&'; out += kName.substr(0, nameMatched_); return;
    case Stage::Percent: out += '%'; return;
    case Stage::Percent4: out += "%4"; return;
  }
}

// Matched: the byte completed the reference and belongs to it. MatchedBefore: the reference
// ended before this byte, which is ordinary text again. Failed: no reference; the held bytes
// are plain text and this byte must be looked at afresh.
AtReferenceDecoder::Step AtReferenceDecoder::Advance(char c) {
  switch (stage_) {
    case Stage::None: return Step::Failed;
    case Stage::Amp:
      if (c == '#') { stage_ = Stage::AmpHash; return Step::Going; }
      if (c == kName[0]) { stage_ = Stage::Name; nameMatched_ = 1; return Step::Going; }
      return Step::Failed;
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
        // A third significant digit makes a number other than 64: plain text from here on.
        if (digits_.size() == 2) return Step::Failed;
        digits_ += c;
        return Step::Going;
      }
      if (digits_ != (hex_ ? "40" : "64")) return Step::Failed;
      return c == ';' ? Step::Matched : Step::MatchedBefore;
    case Stage::Name:
      if (c != kName[nameMatched_]) return Step::Failed;
      return ++nameMatched_ == kName.size() ? Step::Matched : Step::Going;
    case Stage::Percent:
      if (c == '4') { stage_ = Stage::Percent4; return Step::Going; }
      return Step::Failed;
    case Stage::Percent4:
      return c == '0' ? Step::Matched : Step::Failed;
  }
  return Step::Failed;
}

bool AtReferenceDecoder::Feed(std::string_view window, const Emit& emit) {
  if (window.empty()) return true;
  std::size_t next = stage_ == Stage::None ? FindStart(window, 0) : 0;
  if (next == std::string_view::npos) return emit(window);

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
      i = FindStart(window, i);
      if (i == std::string_view::npos) break;
      stage_ = window[i] == '&' ? Stage::Amp : Stage::Percent;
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
        // they were.
        AppendLiteral(out_);
        changed = true;
        flushed = i;
      }
      Reset();
      heldFromBefore = false;
      continue;  // this byte again, as ordinary text or the start of a new reference
    }
    // Matched: the text before the reference, then "@".
    const std::size_t end = step == Step::Matched ? i + 1 : i;
    if (!heldFromBefore) out_.append(window.substr(flushed, refStart - flushed));
    out_ += '@';
    changed = true;
    flushed = end;
    Reset();
    heldFromBefore = false;
    i = end;
  }

  // A reference still open at the window's end waits, its bytes not passed on yet.
  const std::size_t keepFrom = stage_ != Stage::None && !heldFromBefore ? refStart : window.size();
  const std::size_t passEnd = stage_ != Stage::None && heldFromBefore ? flushed : keepFrom;
  if (!changed) return passEnd == 0 || emit(window.substr(0, passEnd));
  if (passEnd > flushed) out_.append(window.substr(flushed, passEnd - flushed));
  return out_.empty() || emit(out_);
}

bool AtReferenceDecoder::Finish(const Emit& emit) {
  if (stage_ == Stage::None) return true;
  out_.clear();
  // A number needs no ";": one that ends the text is complete.
  if (stage_ == Stage::Number && digits_ == (hex_ ? "40" : "64")) {
    out_ += '@';
  } else {
    AppendLiteral(out_);
  }
  Reset();
  return emit(out_);
}

std::string DecodeAtReferences(std::string_view text) {
  std::string decoded;
  const AtReferenceDecoder::Emit append = [&decoded](std::string_view piece) {
    decoded.append(piece);
    return true;
  };
  AtReferenceDecoder decoder;
  decoder.Feed(text, append);
  decoder.Finish(append);
  return decoded;
}

}  // namespace quorvex::deep
