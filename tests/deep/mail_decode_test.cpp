// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "deep/deep_search.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using testing::Base64;
using testing::DecodeBytes;
using testing::MakeZip;
using testing::RecordingSink;
using Addresses = std::vector<std::string>;

bool Contains(const Addresses& addresses, const std::string& address) {
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

// Base64 lines ended as the rest of the mail is: GMime takes the line break before a boundary
// to be the mail's own, and with a bare LF there it would cut the part's last byte.
std::string Base64Lines(std::string_view bytes) {
  std::string lines;
  for (const char c : Base64(bytes)) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

std::string Mail(const std::string& attachmentName, const std::string& attachment) {
  return "From: =?ISO-8859-1?Q?J=FCrgen_M=FCller?= <juergen@firma.de>\r\n"
         "To: team@firma.de\r\n"
         // "Antwort an kopf@firma.de" as an encoded word
         "Subject: =?UTF-8?B?" + Base64("Antwort an kopf@firma.de").substr(0, 32) + "?=\r\n"
         "Date: Mon, 1 Jan 2024 10:00:00 +0100\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n"
         "\r\n"
         "Vorspann fuer alte Programme: vorspann@firma.de\r\n"
         "--grenze\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n"
         "Bitte an qp.so=\r\n"
         "ft@firma.de schreiben, nicht an gleich=3Dzeichen@firma.de.\r\n"
         "--grenze\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n" +
         Base64Lines("<p>Kontakt: <a href=\"mailto:html&#64;firma.de\">html&#x40;firma.de</a></p>") +
         "--grenze\r\n"
         "Content-Type: application/zip\r\n"
         "Content-Disposition: attachment; filename=\"" + attachmentName + "\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n" +
         Base64Lines(attachment) +
         "--grenze--\r\n";
}

TEST(MailDecode, HeadersPartsAndAttachmentsAreDecoded) {
  const std::string mail = Mail("anhang.zip", MakeZip({{"notiz.txt", "n: im.anhang@firma.de"}}));
  ASSERT_EQ(Sniff(mail), Format::Mail);
  const RecordingSink sink = DecodeBytes(mail);
  const Addresses mailItself = sink.AddressesAt({});
  // "=3D" decodes to "=", which ends the local part: only "zeichen" is left of it.
  for (const char* address : {"juergen@firma.de", "team@firma.de", "kopf@firma.de", "vorspann@firma.de",
                              "qp.soft@firma.de", "zeichen@firma.de", "html@firma.de"}) {
    EXPECT_TRUE(Contains(mailItself, address)) << address << "\n" << sink.Describe();
  }
  EXPECT_EQ(sink.AddressesAt({"anhang.zip", "notiz.txt"}), Addresses{"im.anhang@firma.de"}) << sink.Describe();
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
  // The raw mail is not scanned, so its encoded forms must not be what is handed on.
  for (const testing::RecordedText& text : sink.texts) {
    EXPECT_EQ(text.text.find("qp.so="), std::string::npos) << sink.Describe();
  }
}

// Every header block, the message's and each part's, decoded and as written: deep search finds
// every address a scan of the raw mail finds, and the encoded ones besides.
TEST(MailDecode, EveryHeaderBlockIsScannedDecodedAndAsWritten) {
  const std::string mail =
      "From: =?utf-8?Q?J=C3=BCrgen?= <juergen@firma.de>\r\n"
      "Reply-To: =?utf-8?B?QW50d29ydCA8YW50d29ydEBmaXJtYS5kZT4=?=\r\n"  // "Antwort <antwort@firma.de>"
      "Date: Mon, 1 Jun 2026 10:00:00 +0200\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"; x-owner=\"owner@firma.de\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain; charset=utf-8; name=\"liste-von-max@firma.de\"\r\n"
      "Content-Transfer-Encoding: base64\r\nContent-ID: <teil1.x7@mailer.firma.de>\r\n"
      "X-Bearbeiter: =?iso-8859-1?Q?M=FCller?=\r\n <mueller@firma.de>\r\n\r\n" +
      Base64("Text an body@firma.de") + "\r\n--b1\r\n"
      "Content-Type: message/rfc822\r\nContent-Description: weiter von fwd@firma.de\r\n\r\n"
      "From: innen@firma.de\r\nDate: Mon, 1 Jun 2026 09:00:00 +0200\r\n"
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n"
      "X-Kopie: kopie@firma.de\r\n\r\nInnen=20text\r\n--b1--\r\n";
  ASSERT_EQ(Sniff(mail), Format::Mail);
  const RecordingSink sink = DecodeBytes(mail);
  const Addresses deep = sink.Addresses();
  RecordingSink raw;
  raw.BeginText({});
  raw.Text(mail);
  raw.EndText();
  for (const std::string& address : raw.Addresses()) {
    EXPECT_TRUE(Contains(deep, address)) << address << "\n" << sink.Describe();
  }
  for (const char* address : {"antwort@firma.de", "owner@firma.de", "liste-von-max@firma.de", "teil1.x7@mailer.firma.de",
                              "mueller@firma.de", "body@firma.de", "fwd@firma.de", "kopie@firma.de"}) {
    EXPECT_TRUE(Contains(deep, address)) << address << "\n" << sink.Describe();
  }
}

TEST(MailDecode, AnMboxHandsOnEveryMessageAndOpensAZipAttachment) {
  const std::string mbox =
      "From erster@firma.de Mon Jan  1 10:00:00 2024\n"
      "From: erster@firma.de\nSubject: eins\nDate: Mon, 1 Jan 2024 10:00:00 +0100\n\nText eins\n\n"
      ">From the start of a line, escaped\n\n"
      "From zweiter@firma.de Mon Jan  1 11:00:00 2024\n" +
      Mail("paket.zip", MakeZip({{"ordner/liste.txt", "a: aus.dem.zip@firma.de"}}));
  ASSERT_EQ(Sniff(mbox), Format::Mbox);
  const RecordingSink sink = DecodeBytes(mbox);
  EXPECT_TRUE(Contains(sink.AddressesAt({}), "erster@firma.de")) << sink.Describe();
  EXPECT_TRUE(Contains(sink.AddressesAt({}), "qp.soft@firma.de")) << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({"paket.zip", "ordner/liste.txt"}), Addresses{"aus.dem.zip@firma.de"}) << sink.Describe();
}

// Many mail programs leave a body line that starts with "From " unescaped; such a line must not
// cut the mailbox, and every message, also the ones after it, is read. Whatever a plain scan of
// the bytes finds (nothing here is encoded), deep search finds too.
TEST(MailDecode, AnMboxWithUnescapedFromLinesLosesNoMessage) {
  std::string mbox;
  constexpr int kMessages = 400;
  for (int i = 0; i < kMessages; ++i) {
    const std::string n = std::to_string(i);
    mbox += "From absender" + n + "@firma.de Mon Jan  1 10:00:00 2024\n";
    mbox += "From: kopf" + n + "@firma.de\nTo: team@firma.de\nSubject: Nr. " + n +
            "\nDate: Mon, 1 Jan 2024 10:00:00 +0100\n\n";
    mbox += "From the desk of Nummer " + n + ":\nFrom: nicht-kopf" + n + "@firma.de\n\n";
    // Long enough that the mailbox is far bigger than what is read at once.
    mbox += std::string(3000, 'x') + "\ntext" + n + "@firma.de\n\n";
  }
  ASSERT_EQ(Sniff(mbox), Format::Mbox);
  ASSERT_GT(mbox.size(), std::size_t{1} << 20);
  const RecordingSink sink = DecodeBytes(mbox);
  const Addresses deep = sink.Addresses();
  for (int i = 0; i < kMessages; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string& address : {"absender" + n + "@firma.de", "kopf" + n + "@firma.de",
                                       "nicht-kopf" + n + "@firma.de", "text" + n + "@firma.de"}) {
      ASSERT_TRUE(Contains(deep, address)) << address;
    }
  }
  RecordingSink raw;
  raw.BeginText({});
  raw.Text(mbox);
  raw.EndText();
  for (const std::string& address : raw.Addresses()) EXPECT_TRUE(Contains(deep, address)) << address;
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
}

TEST(MailDecode, MessagesPastTheLimitAreScannedAsTheyStand) {
  std::string mbox;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    mbox += "From x Mon Jan  1 10:00:00 2024\nFrom: m" + n + "@firma.de\nDate: Mon, 1 Jan 2024\n\n"
            "Text q" + n + "@firma.de\n\n";
  }
  Limits limits;
  limits.membersPerContainer = 2;
  const RecordingSink sink = DecodeBytes(mbox, limits);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::MembersLimit, {})) << sink.Describe();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Contains(sink.Addresses(), "q" + std::to_string(i) + "@firma.de")) << i << sink.Describe();
  }
}

TEST(MailDecode, AMessageWithoutHeadersIsScannedAsItStands) {
  const std::string mbox =
      "From x Mon Jan  1 10:00:00 2024\nFrom: eins@firma.de\nDate: Mon, 1 Jan 2024\n\nText\n\n"
      "From y Mon Jan  1 11:00:00 2024\n: kein Kopf ohne.kopf@firma.de\n\nnoch.einer@firma.de\n\n"
      "From z Mon Jan  1 12:00:00 2024\nFrom: drei@firma.de\n\nText\n";
  ASSERT_EQ(Sniff(mbox), Format::Mbox);
  const RecordingSink sink = DecodeBytes(mbox);
  for (const char* address : {"eins@firma.de", "ohne.kopf@firma.de", "noch.einer@firma.de", "drei@firma.de"}) {
    EXPECT_TRUE(Contains(sink.Addresses(), address)) << address << sink.Describe();
  }
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
}

TEST(MailDecode, AnEncryptedPartIsANotice) {
  const std::string mail =
      "From: ab@firma.de\nDate: Mon, 1 Jan 2024 10:00:00 +0100\nMIME-Version: 1.0\n"
      "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=\"b\"\n\n"
      "--b\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n"
      "--b\nContent-Type: application/octet-stream\n\n-----BEGIN PGP MESSAGE-----\nxyz\n-----END PGP MESSAGE-----\n"
      "--b--\n";
  const RecordingSink sink = DecodeBytes(mail);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::Encrypted, {})) << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({}), Addresses{"ab@firma.de"}) << sink.Describe();
}

TEST(MailDecode, AForwardedMessageIsReadToo) {
  const std::string mail =
      "From: ab@firma.de\nDate: Mon, 1 Jan 2024 10:00:00 +0100\nMIME-Version: 1.0\n"
      "Content-Type: message/rfc822\n\n"
      "From: weitergeleitet@firma.de\nSubject: alt\n\nText: =?x?= innen@firma.de\n";
  const RecordingSink sink = DecodeBytes(mail);
  EXPECT_TRUE(Contains(sink.AddressesAt({}), "weitergeleitet@firma.de")) << sink.Describe();
  EXPECT_TRUE(Contains(sink.AddressesAt({}), "innen@firma.de")) << sink.Describe();
  Limits limits;
  limits.depth = 1;
  const RecordingSink shallow = DecodeBytes(mail, limits);
  EXPECT_TRUE(shallow.HasNotice(NoticeKind::DepthLimit, {})) << shallow.Describe();
}

TEST(MailDecode, ABrokenMailKeepsWhatCanBeRead) {
  const std::string mail =
      "From: ab@firma.de\nDate: Mon, 1 Jan 2024 10:00:00 +0100\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Transfer-Encoding: base64\n\n" +
      Base64("erst: erst@firma.de").substr(0, 20) + "!!!\n--b\nContent-Type: text/plain\n\ncut: geschnitt";
  const RecordingSink sink = DecodeBytes(mail);
  // The broken base64 gives what it can; the cut last part is there as far as it goes.
  EXPECT_TRUE(Contains(sink.AddressesAt({}), "ab@firma.de")) << sink.Describe();
  EXPECT_NE(sink.texts.back().text.find("geschnitt"), std::string::npos) << sink.Describe();
}

}  // namespace
}  // namespace quorvex::deep

namespace quorvex::deep {
namespace {

std::string OnePartMail(const std::string& encoding, const std::string& body) {
  return "From: absender@firma.de\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
         "--g\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n" + body +
         "\r\n--g--\r\n";
}

// Whatever a part's decoding rejects is scanned as it stands: deep search finds at least what
// the plain scan finds, and real base64 or uuencoded data is never read as text.
TEST(MailDecode, WhatAPartsDecodingRejectsIsScannedAsItStands) {
  // The 45 bytes of a uuencoded line whose characters spell an address by chance.
  const std::string uuLine = "M" + std::string("XY@AB.DE") + std::string(52, '!');
  struct Case {
    const char* what;
    std::string mail;
    std::vector<std::string> expected;
  } cases[] = {
      {"declared base64, written as plain text", OnePartMail("base64", "Bitte an anna@firma.de\r\noder bert@firma.de"),
       {"absender@firma.de", "anna@firma.de", "bert@firma.de"}},
      {"plain text after the base64", OnePartMail("base64", testing::Base64("drin@firma.de") + "\r\n-- \r\nps@firma.de"),
       {"absender@firma.de", "drin@firma.de", "ps@firma.de"}},
      {"real base64 only", OnePartMail("base64", testing::Base64(std::string(3000, 'x') + " drin@firma.de")),
       {"absender@firma.de", "drin@firma.de"}},
      {"text around a uuencoded block",
       OnePartMail("x-uuencode", "vorher@firma.de\r\nbegin 644 a.txt\r\n" + uuLine + "\r\n`\r\nend\r\nnachher@firma.de"),
       {"absender@firma.de", "vorher@firma.de", "nachher@firma.de"}},
  };
  for (const Case& c : cases) {
    const RecordingSink sink = testing::DecodeBytesAs(Format::Mail, c.mail);
    std::vector<std::string> found = sink.Addresses();
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.what << "\n" << sink.Describe();
  }
  // Real base64 costs no text of its own.
  const RecordingSink real = testing::DecodeBytesAs(Format::Mail, OnePartMail("base64", testing::Base64("a b c")));
  for (const testing::RecordedText& text : real.texts) {
    EXPECT_EQ(text.text.find(testing::Base64("a b c").substr(0, 4)), std::string::npos) << real.Describe();
  }
}

}  // namespace
}  // namespace quorvex::deep

namespace quorvex::deep {
namespace {

// Past the parser's nesting limit the rest is one text as it stands, with a notice.
TEST(MailDecode, MultipartsNestedPastTheParsersLimitAreANoticeAndScannedAsTheyStand) {
  for (const unsigned levels : {kMailNestingLimit - 10, kMailNestingLimit + 50}) {
    std::string mail = "From: a@firma.de\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b0\"\n\n";
    for (unsigned i = 0; i < levels; ++i) {
      mail += "--b" + std::to_string(i) + "\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i + 1) + "\"\n\n";
    }
    mail += "--b" + std::to_string(levels) + "\nContent-Type: text/plain\n\ntief@firma.de\n--b" + std::to_string(levels) +
            "--\n";
    for (unsigned i = levels; i-- > 0;) mail += "--b" + std::to_string(i) + "--\n";
    const RecordingSink sink = testing::DecodeBytesAs(Format::Mail, mail);
    EXPECT_TRUE(Contains(sink.Addresses(), "tief@firma.de")) << levels;
    EXPECT_EQ(sink.HasNotice(NoticeKind::NestingLimit), levels > kMailNestingLimit) << levels << sink.Describe();
  }
}

}  // namespace
}  // namespace quorvex::deep
