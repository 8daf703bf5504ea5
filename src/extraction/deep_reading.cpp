// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/deep_reading.h"

#include <algorithm>
#include <cstring>

#include "util/amount_text.h"
#include "util/message_text.h"
#include "util/messages.h"
#include "util/visible_bytes.h"

namespace quorvex {

namespace {

// The names of a chain as shown: "ordner/brief.docx › word/document.xml".
std::string JoinedChain(std::span<const std::string> chain) {
  std::string joined;
  for (const std::string& name : chain) {
    if (!joined.empty()) joined += text::kMemberSeparator;
    joined += name;
  }
  return joined;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (Lower(text[i]) != lowerPrefix[i]) return false;
  }
  return true;
}

// A header "Content-Transfer-Encoding:" whose value is base64 or quoted-printable, at any of
// the places in text where "encoding" stands (in any case).
bool HasDecodingTransferEncoding(std::string_view text) {
  for (std::size_t at = 0; (at = text.find(':', at)) != std::string_view::npos; ++at) {
    constexpr std::string_view kName = "content-transfer-encoding";
    if (at < kName.size() || !StartsWithIgnoringCase(text.substr(at - kName.size()), kName)) continue;
    std::string_view value = text.substr(at + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    if (StartsWithIgnoringCase(value, "base64") || StartsWithIgnoringCase(value, "quoted-printable")) return true;
  }
  return false;
}

}  // namespace

DecodedTextScanner::DecodedTextScanner(std::string_view path, FileFindings& findings, const deep::Limits& limits,
                                       std::uint64_t pieceBytes, std::function<bool()> handOn,
                                       AddressRules rules, std::function<bool()> keepGoing)
    : path_(path),
      findings_(findings),
      limits_(limits),
      pieceBytes_(pieceBytes),
      handOn_(std::move(handOn)),
      keepGoing_(std::move(keepGoing)),
      collector_(findings),
      rules_(rules) {}

void DecodedTextScanner::NumberMember() {
  collector_.SetMember(chain_.empty() ? AddressBatch::kFileItself : findings_.addresses.AddMember(chain_));
}

void DecodedTextScanner::BeginText(std::span<const std::string> chain) {
  chain_ = JoinedChain(chain);
  sawText_ = true;
  NumberMember();
  scan_.emplace(collector_, rules_);
}

bool DecodedTextScanner::Text(std::string_view window) {
  if (stopped_ || !scan_) return false;
  scan_->Feed(window);
  sinceHandOn_ += window.size();
  if (sinceHandOn_ >= pieceBytes_ && handOn_) {
    // What was scanned so far goes on while decoding goes on; an address still waiting at the
    // window's edge belongs to the next piece, under the same member.
    sawAtSign_ = sawAtSign_ || scan_->SawAtSign();
    findings_.hasAtSign = findings_.hasAtSign || sawAtSign_;
    findings_.last = false;
    if (!handOn_()) {
      stopped_ = true;
      return false;
    }
    findings_.Clear();
    NumberMember();
    sinceHandOn_ = 0;
  }
  return true;
}

void DecodedTextScanner::EndText() {
  if (!scan_) return;
  scan_->Finish();
  sawAtSign_ = sawAtSign_ || scan_->SawAtSign();
  scan_.reset();
}

void DecodedTextScanner::Report(const deep::Notice& notice) {
  const bool helperEnded = notice.kind == deep::NoticeKind::TimeLimit ||
                           notice.kind == deep::NoticeKind::MemoryLimit ||
                           notice.kind == deep::NoticeKind::DecoderCrashed;
  decoderFailed_ = decoderFailed_ || helperEnded;
  // The end of a helper comes once per file and says why the rest is missing: never capped.
  if (noticesShown_ >= kDeepNoticesShownPerFile && !helperEnded) {
    ++noticesCounted_;
    return;
  }
  ++noticesShown_;
  findings_.notices.push_back(DeepNoticeText(path_, notice, limits_));
}

void DecodedTextScanner::EndFile() {
  if (noticesCounted_ == 0) return;
  findings_.notices.push_back(
      FormatMessageText(text::kDeepMoreNoticesTemplate, {VisibleBytes(path_), GroupedNumber(noticesCounted_)}));
  noticesCounted_ = 0;
}

std::ptrdiff_t MemoryBytes::Read(char* into, std::size_t room, int&) {
  const std::size_t count = std::min(room, rest_.size());
  if (count > 0) std::memcpy(into, rest_.data(), count);
  rest_.remove_prefix(count);
  return static_cast<std::ptrdiff_t>(count);
}

std::ptrdiff_t FileBytes::Read(char* into, std::size_t room, int& errorNumber) {
  const std::uint64_t left = file_.SizeHint() > offset_ ? file_.SizeHint() - offset_ : 0;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(room, left));
  if (wanted == 0) return 0;
  const std::int64_t count = file_.ReadAt(offset_, into, wanted, errorNumber);
  if (count < 0) return -1;
  offset_ += static_cast<std::uint64_t>(count);
  return static_cast<std::ptrdiff_t>(count);
}

void MailEncodingLook::Feed(std::string_view window) {
  if (found_) return;
  // What straddles two windows: a header name and its value, or "=?", fit in this much.
  constexpr std::size_t kStraddle = 64;
  const std::string joined = carry_ + std::string(window.substr(0, std::min(window.size(), kStraddle)));
  found_ = joined.find("=?") != std::string::npos || HasDecodingTransferEncoding(joined) ||
           window.find("=?") != std::string_view::npos || HasDecodingTransferEncoding(window);
  const std::string_view tail = window.substr(window.size() - std::min(window.size(), kStraddle));
  carry_.assign(tail);
}

std::string DeepNoticeText(std::string_view path, const deep::Notice& notice, const deep::Limits& limits) {
  // Path and member names are the file's and its packer's, any bytes: shown as --with-source
  // shows them, so that none can split a message line or speak to a terminal.
  std::string where = VisibleBytes(path);
  if (!notice.chain.empty()) {
    where += text::kMemberSeparator;
    where += VisibleBytes(JoinedChain(notice.chain));
  }
  switch (notice.kind) {
    case deep::NoticeKind::DecodedBytesLimit:
      return FormatMessageText(text::kDeepDecodedBytesTemplate, {where, AmountText(limits.decodedBytesPerFile)});
    case deep::NoticeKind::DepthLimit:
      return FormatMessageText(text::kDeepDepthTemplate, {where, std::to_string(limits.depth)});
    case deep::NoticeKind::MembersLimit:
      return FormatMessageText(text::kDeepMembersTemplate, {where, GroupedNumber(limits.membersPerContainer)});
    case deep::NoticeKind::RatioLimit:
      return FormatMessageText(text::kDeepRatioTemplate, {where, GroupedNumber(limits.compressionRatio)});
    case deep::NoticeKind::Encrypted:
      return FormatMessageText(text::kDeepEncryptedTemplate, {where});
    case deep::NoticeKind::Broken:
      return FormatMessageText(text::kDeepBrokenTemplate, {where});
    case deep::NoticeKind::HeldBytesLimit:
      return FormatMessageText(text::kDeepHeldBytesTemplate, {where, AmountText(deep::kHeldBytesLimit)});
    case deep::NoticeKind::HeldBytesPart:
      return FormatMessageText(text::kDeepHeldBytesPartTemplate, {where, AmountText(deep::kHeldBytesLimit)});
    case deep::NoticeKind::NestingLimit:
      return FormatMessageText(text::kDeepNestingTemplate, {where, GroupedNumber(deep::kMailNestingLimit)});
    case deep::NoticeKind::DecodersMissing:
      return FormatMessageText(text::kDeepDecodersMissingTemplate, {where, VisibleBytes(notice.detail)});
    case deep::NoticeKind::TimeLimit:
      return FormatMessageText(text::kDeepTimeLimitTemplate, {where, std::to_string(limits.secondsPerFile)});
    case deep::NoticeKind::MemoryLimit:
      return FormatMessageText(text::kDeepMemoryLimitTemplate, {where, AmountText(limits.helperMemoryBytes)});
    case deep::NoticeKind::DecoderCrashed:
      return FormatMessageText(text::kDeepCrashTemplate, {where});
  }
  return FormatMessageText(text::kDeepBrokenTemplate, {where});
}

}  // namespace quorvex
