// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/guard_protocol.h"

#include <cstring>

namespace quorvex::deep::guard {

namespace {

template <typename Number>
void AppendNumber(std::string& payload, Number value) {
  char bytes[sizeof(Number)];
  std::memcpy(bytes, &value, sizeof(Number));
  payload.append(bytes, sizeof(Number));
}

// The kinds a decoder reports; the others are the program's own words about the helper. The
// switch names every kind, so a kind added later cannot pass or fail here unnoticed.
bool DecoderReports(std::uint32_t kind) {
  if (kind > static_cast<std::uint32_t>(NoticeKind::DecoderCrashed)) return false;
  switch (static_cast<NoticeKind>(kind)) {
    case NoticeKind::DecodedBytesLimit:
    case NoticeKind::DepthLimit:
    case NoticeKind::MembersLimit:
    case NoticeKind::RatioLimit:
    case NoticeKind::Encrypted:
    case NoticeKind::Broken:
    case NoticeKind::HeldBytesLimit:
    case NoticeKind::HeldBytesPart:
    case NoticeKind::NestingLimit:
      return true;
    case NoticeKind::DecodersMissing:
    case NoticeKind::TimeLimit:
    case NoticeKind::MemoryLimit:
    case NoticeKind::DecoderCrashed:
      return false;
  }
  return false;
}

// Format::Compound is the last format.
bool KnownFormat(std::uint32_t format) { return format <= static_cast<std::uint32_t>(Format::Compound); }

}  // namespace

void AppendU32(std::string& payload, std::uint32_t value) { AppendNumber(payload, value); }
void AppendU64(std::string& payload, std::uint64_t value) { AppendNumber(payload, value); }

void AppendString(std::string& payload, std::string_view value) {
  AppendU32(payload, static_cast<std::uint32_t>(value.size()));
  payload.append(value);
}

void AppendChain(std::string& payload, std::span<const std::string> chain) {
  AppendU32(payload, static_cast<std::uint32_t>(chain.size()));
  for (const std::string& name : chain) AppendString(payload, name);
}

bool PayloadReader::U32(std::uint32_t& value) {
  if (!ok_ || rest_.size() < sizeof value) return ok_ = false;
  std::memcpy(&value, rest_.data(), sizeof value);
  rest_.remove_prefix(sizeof value);
  return true;
}

bool PayloadReader::U64(std::uint64_t& value) {
  if (!ok_ || rest_.size() < sizeof value) return ok_ = false;
  std::memcpy(&value, rest_.data(), sizeof value);
  rest_.remove_prefix(sizeof value);
  return true;
}

bool PayloadReader::String(std::string& value) {
  std::uint32_t length = 0;
  if (!U32(length) || rest_.size() < length) return ok_ = false;
  value.assign(rest_.substr(0, length));
  rest_.remove_prefix(length);
  return true;
}

bool PayloadReader::Chain(std::vector<std::string>& chain) {
  std::uint32_t count = 0;
  if (!U32(count) || count > kMaxChainNames) return ok_ = false;
  chain.resize(count);
  for (std::string& name : chain) {
    if (!String(name)) return false;
  }
  return true;
}

std::string EncodeRequest(const Request& request) {
  std::string payload;
  AppendU32(payload, static_cast<std::uint32_t>(request.format));
  AppendU64(payload, request.limits.decodedBytesPerFile);
  AppendU32(payload, request.limits.depth);
  AppendU64(payload, request.limits.membersPerContainer);
  AppendU64(payload, request.limits.compressionRatio);
  AppendU32(payload, request.limits.secondsPerFile);
  AppendU32(payload, static_cast<std::uint32_t>(request.fault));
  AppendString(payload, request.faultMarker);
  AppendU32(payload, request.whole ? 1 : 0);
  AppendString(payload, request.head);
  return payload;
}

std::optional<Request> DecodeRequest(std::string_view payload) {
  PayloadReader reader(payload);
  Request request;
  std::uint32_t format = 0;
  std::uint32_t fault = 0;
  reader.U32(format);
  reader.U64(request.limits.decodedBytesPerFile);
  reader.U32(request.limits.depth);
  reader.U64(request.limits.membersPerContainer);
  reader.U64(request.limits.compressionRatio);
  reader.U32(request.limits.secondsPerFile);
  reader.U32(fault);
  reader.String(request.faultMarker);
  std::uint32_t whole = 0;
  reader.U32(whole);
  reader.String(request.head);
  if (!reader.Finished() || !KnownFormat(format) || fault > static_cast<std::uint32_t>(Fault::TrySandbox) ||
      whole > 1 || request.head.size() > kPushedBytes) {
    return std::nullopt;
  }
  request.whole = whole == 1;
  request.format = static_cast<Format>(format);
  request.fault = static_cast<Fault>(fault);
  return request;
}

std::string EncodeNotice(const Notice& notice) {
  std::string payload;
  AppendU32(payload, static_cast<std::uint32_t>(notice.kind));
  AppendChain(payload, notice.chain);
  AppendString(payload, notice.detail);
  return payload;
}

std::optional<Notice> DecodeNotice(std::string_view payload) {
  PayloadReader reader(payload);
  std::uint32_t kind = 0;
  Notice notice{NoticeKind::Broken, {}, {}};
  reader.U32(kind);
  reader.Chain(notice.chain);
  reader.String(notice.detail);
  if (!reader.Finished() || !DecoderReports(kind)) return std::nullopt;
  notice.kind = static_cast<NoticeKind>(kind);
  return notice;
}

}  // namespace quorvex::deep::guard
