// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// What crosses the socket between the program and its decoding helper: every notice a decoder
// may give arrives as it was sent, the program's own notices and anything malformed never do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "deep/guard_protocol.h"

namespace quorvex::deep::guard {
namespace {

struct KindCase {
  NoticeKind kind;
  bool fromDecoder;
};

// Every kind, in the order they are declared; a kind added later belongs here too.
const std::vector<KindCase> kKinds = {
    {NoticeKind::DecodedBytesLimit, true}, {NoticeKind::DepthLimit, true},     {NoticeKind::MembersLimit, true},
    {NoticeKind::RatioLimit, true},        {NoticeKind::Encrypted, true},      {NoticeKind::Broken, true},
    {NoticeKind::HeldBytesLimit, true},    {NoticeKind::DecodersMissing, false}, {NoticeKind::HeldBytesPart, true},
    {NoticeKind::NestingLimit, true},      {NoticeKind::TimeLimit, false},     {NoticeKind::MemoryLimit, false},
    {NoticeKind::DecoderCrashed, false},
};

TEST(GuardProtocol, EveryDecoderNoticeArrivesAsSentAndTheProgramsOwnAreRefused) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const Notice sent{c.kind, {"post.zip", "inner/brief.eml", ""}, "Grund: \xC3\xBC"};
    const auto got = DecodeNotice(EncodeNotice(sent));
    ASSERT_EQ(got.has_value(), c.fromDecoder);
    if (!got) continue;
    EXPECT_EQ(got->kind, sent.kind);
    EXPECT_EQ(got->chain, sent.chain);
    EXPECT_EQ(got->detail, sent.detail);
  }
}

TEST(GuardProtocol, ANoticeThatIsCutShortOrRunsOnOrNamesNoKindIsRefused) {
  const std::string whole = EncodeNotice({NoticeKind::Broken, {"a.zip"}, "x"});
  ASSERT_TRUE(DecodeNotice(whole));
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_FALSE(DecodeNotice(whole.substr(0, cut))) << "cut at " << cut;
  }
  EXPECT_FALSE(DecodeNotice(whole + '\0'));

  std::string beyond;
  AppendU32(beyond, static_cast<std::uint32_t>(NoticeKind::DecoderCrashed) + 1);
  AppendChain(beyond, {});
  AppendString(beyond, "");
  EXPECT_FALSE(DecodeNotice(beyond));
}

TEST(GuardProtocol, ARequestForEveryFormatArrivesWithItsLimitsAndAnUnknownFormatIsRefused) {
  const std::vector<Format> formats = {Format::Plain,         Format::Mail,         Format::Mbox,
                                       Format::Archive,       Format::Compressed,   Format::OfficeOpenXml,
                                       Format::OpenDocument,  Format::Pdf,          Format::Utf16,
                                       Format::Compound};
  for (const Format format : formats) {
    SCOPED_TRACE(static_cast<int>(format));
    Request sent;
    sent.format = format;
    sent.limits.decodedBytesPerFile = (std::uint64_t{1} << 40) + 3;
    sent.limits.depth = 7;
    sent.limits.membersPerContainer = 123456;
    sent.limits.compressionRatio = 1000;
    sent.limits.secondsPerFile = 86400;
    sent.fault = Fault::Spin;
    sent.faultMarker = "FAULT";
    sent.head = std::string("From: a@b.de\r\n\0\xff", 16);
    sent.whole = format == Format::Mail;
    const auto got = DecodeRequest(EncodeRequest(sent));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->format, format);
    EXPECT_EQ(got->limits.decodedBytesPerFile, sent.limits.decodedBytesPerFile);
    EXPECT_EQ(got->limits.depth, sent.limits.depth);
    EXPECT_EQ(got->limits.membersPerContainer, sent.limits.membersPerContainer);
    EXPECT_EQ(got->limits.compressionRatio, sent.limits.compressionRatio);
    EXPECT_EQ(got->limits.secondsPerFile, sent.limits.secondsPerFile);
    EXPECT_EQ(got->fault, Fault::Spin);
    EXPECT_EQ(got->faultMarker, "FAULT");
    EXPECT_EQ(got->head, sent.head);
    EXPECT_EQ(got->whole, sent.whole);
  }

  // The format is the request's first field.
  std::string payload;
  AppendU32(payload, static_cast<std::uint32_t>(Format::Compound) + 1);
  payload += EncodeRequest(Request{}).substr(4);
  EXPECT_FALSE(DecodeRequest(payload));
}

TEST(GuardProtocol, ARequestCarriesAtMostThePushedBytesAndSaysPlainlyWhetherTheyAreAll) {
  Request request;
  request.format = Format::Mail;
  request.head.assign(kPushedBytes, 'x');
  request.whole = true;
  const std::string full = EncodeRequest(request);
  ASSERT_TRUE(DecodeRequest(full));
  EXPECT_LE(full.size() + kHeaderBytes, kMaxPayload) << "a request with all its bytes fits in a frame";

  request.head += 'x';
  EXPECT_FALSE(DecodeRequest(EncodeRequest(request)));

  // The field before the head says whether it is all of the file: 0 or 1, nothing else.
  request.head = "abc";
  std::string payload = EncodeRequest(request);
  const std::size_t flag = payload.size() - 3 - 4 - 4;
  ASSERT_EQ(payload[flag], 1);
  payload[flag] = 2;
  EXPECT_FALSE(DecodeRequest(payload));
  // A head cut short is no request.
  EXPECT_FALSE(DecodeRequest(EncodeRequest(request).substr(0, payload.size() - 1)));
}

}  // namespace
}  // namespace quorvex::deep::guard
