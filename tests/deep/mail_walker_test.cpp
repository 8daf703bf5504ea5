// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The walker over held messages against GMime's parse of the same bytes: where it walks, every
// text (bytes, member chain, order) and every notice must be the same; where it declines, it
// must have handed on nothing, so that GMime's parse is all there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/mail_decoder.h"
#include "deep/mail_walker.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using namespace std::string_literals;
using testing::Base64;
using testing::RecordingSink;

const std::string kHead =
    "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@firma.de>\n"
    "To: team@firma.de,\n\t\"Kunde\" <kunde@kunde.de>\n"
    "Subject:   Angebot   fuer Sie  \n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0100\n"
    "Message-ID: <m1@firma.de>\n"
    "X-Empty:\n"
    "MIME-Version: 1.0\n";

std::string Multipart(const std::string& boundary, const std::vector<std::string>& parts,
                      const std::string& prologue = "", const std::string& epilogue = "") {
  std::string body = prologue;
  for (const std::string& part : parts) body += "--" + boundary + "\n" + part + "\n";
  return body + "--" + boundary + "--\n" + epilogue;
}

std::string Nested(int levels) {
  std::string mail = kHead + "Content-Type: multipart/mixed; boundary=b0\n\n";
  for (int i = 1; i < levels; ++i) {
    mail += "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n";
  }
  mail += "--b" + std::to_string(levels - 1) + "\n\ninnen@beispiel.de\n";
  for (int i = levels - 1; i >= 0; --i) mail += "--b" + std::to_string(i) + "--\n";
  return mail;
}

std::string ManyParts(int parts) {
  std::string mail = kHead + "Content-Type: multipart/mixed; boundary=t\n\n";
  for (int i = 0; i < parts; ++i) mail += "--t\n\nx\n";
  return mail + "--t--\n";
}

const std::string kAttachment = Base64("Name;E-Mail\nAnna;anna@anhang.de\n");

struct Case {
  const char* name;
  std::string mail;
  bool walked;
};

std::vector<Case> Cases() {
  return {
      {"one part, quoted-printable", kHead +
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: Quoted-Printable\n\n"
       "Bitte an qp.so=\nft@firma.de, nicht an gleich=3Dzeichen@firma.de =XY =\n", true},
      {"one part, 8bit, no line break at the end", kHead + "\nText an ende@firma.de\nohne Umbruch", true},
      {"8-bit and encoded-word fields",
       "From: J\xfcrgen <j@firma.de>\nSubject: =?ISO-8859-1?Q?Gr=FC=DFe?= =?utf-8?q?a?= =?bogus?q?x?=\n"
       "To: =?UTF-8?B?w4RybmU=?= <ae@firma.de>\nDate: Mon, 1 Jan 2024 10:00:00 +0100\nX-Kaputt: =?UTF-8?Q?offen\n\n"
       "text\n", true},
      {"mixed with alternative, attachment, prologue and epilogue", kHead +
       "Content-Type: multipart/mixed; boundary=\"aussen\"\n\n" +
       Multipart("aussen", {"Content-Type: multipart/alternative; boundary=innen\n\n" +
                                Multipart("innen", {"Content-Type: text/plain\nContent-Transfer-Encoding: "
                                                    "quoted-printable\n\nText an text@firma.de=\n",
                                                    "Content-Type: text/html\n\n<a href=\"mailto:html&#64;firma.de\">"
                                                    "x</a>"}) + "\n",
                            "Content-Type: text/csv; name=\"liste.csv\"\nContent-Disposition: attachment; "
                            "filename=\"liste.csv\"\nContent-Transfer-Encoding: base64\n\n" + kAttachment},
                 "Vorspann vorspann@firma.de\n", "Nachspann nachspann@firma.de\n"), true},
      {"epilogues of nested multiparts, empty and not", kHead +
       "Content-Type: multipart/mixed; boundary=A\n\n"
       "--A\nContent-Type: multipart/alternative; boundary=B\n\n--B\n\nb1\n--B--\n"
       "--A\nContent-Type: multipart/alternative; boundary=C\n\n--C\n\nc1\n--C--\n\n\n"
       "--A\nContent-Type: multipart/alternative; boundary=D\n\n\n\n--D\n\nd1\n--D--\nepi@firma.de\n\n"
       "--A--\n\n\n", true},
      {"names: encoded word, RFC 2231, from the type only, empty", kHead +
       "Content-Type: multipart/mixed; boundary=A\n\n" +
       Multipart("A", {"Content-Type: text/plain; name=\"=?UTF-8?Q?Liste_=C3=BC.txt?=\"\n\neins@firma.de",
                       "Content-Type: text/plain\nContent-Disposition: attachment;\n filename*=UTF-8''%C3%9Cbersicht.txt"
                       "\n\nzwei@firma.de",
                       "Content-Type: application/octet-stream;\n\tname=\"daten.txt\"\nContent-Transfer-Encoding: "
                       "base64\n\n" + Base64("drei@firma.de\n"),
                       "Content-Type: text/plain; name=\"\"\n\nvier@firma.de"}), true},
      {"8-bit prologue and epilogue, upper-case fields and a quoted boundary with a blank", kHead +
       "CONTENT-TYPE: MULTIPART/MIXED; BOUNDARY=\"Q Q\"\n\nVorwort m\xe4\xdfig\n" +
       Multipart("Q Q", {"\nupper@firma.de"}, "", "Nachwort \xfc\n"), true},
      {"a part declared base64 but written as text", kHead +
       "Content-Type: text/plain\nContent-Transfer-Encoding: base64\n\nkein base64 an klar@firma.de\n", true},
      {"a multipart signed", kHead + "Content-Type: multipart/signed; boundary=S; protocol=\"a/b\"\n\n" +
       Multipart("S", {"\nsigniert@firma.de", "Content-Type: application/pgp-signature\n\nSIG"}), true},
      {"2,000 parts", ManyParts(2000), true},
      {"nesting within the walker's depth", Nested(static_cast<int>(kWalkedNesting) - 1), true},
      // Left whole to GMime.
      {"nesting past the walker's depth", Nested(static_cast<int>(kWalkedNesting) + 16), false},
      {"line ends of both kinds", kHead + "Content-Type: text/plain\r\n\nzeile@firma.de\r\n", false},
      {"a CR of its own", kHead + "\ntext\rcr@firma.de\n", false},
      {"no final boundary", kHead + "Content-Type: multipart/mixed; boundary=A\n\n--A\n\nfinal@firma.de\n", false},
      {"an inner multipart closed by the outer boundary", kHead +
       "Content-Type: multipart/mixed; boundary=A\n\n--A\nContent-Type: multipart/alternative; boundary=B\n\n"
       "--B\n\ninnen@firma.de\n--A\n\naussen@firma.de\n--A--\n", false},
      {"boundary-like lines after a base64 part", kHead +
       "Content-Type: multipart/mixed; boundary=A\n\n--A\nContent-Transfer-Encoding: base64\n\n" +
       Base64("b64@firma.de\n") + "--Ab\n--A \n--A\n\nletzte@firma.de\n--A--\n", false},
      {"a forwarded message", kHead + "Content-Type: multipart/mixed; boundary=A\n\n" +
       Multipart("A", {"Content-Type: message/rfc822\n\nFrom: innen@firma.de\nSubject: i\n\ntext@firma.de"}), false},
      {"an encrypted multipart", kHead + "Content-Type: multipart/encrypted; boundary=A\n\n" +
       Multipart("A", {"\nx", "\ny"}), false},
      {"uuencode", kHead + "Content-Transfer-Encoding: x-uuencode\n\nbegin 644 f\nM86)C\nend\nuu@firma.de\n", false},
      {"a field without a name's shape", "From: a@firma.de\nSubject : hallo\nDate: x\n\ntext@firma.de\n", false},
      {"a zero byte", kHead + "\ntext\0null@firma.de\n"s, false},
      {"an empty part", kHead + "Content-Type: multipart/mixed; boundary=A\n\n--A\n--A\n\nx@firma.de\n--A--\n",
       false},
      {"two types", kHead + "Content-Type: text/plain\nContent-Type: text/html\n\n<b>zwei@firma.de</b>\n", false},
  };
}

void Compare(const RecordingSink& walked, const RecordingSink& parsed) {
  ASSERT_EQ(walked.texts.size(), parsed.texts.size()) << walked.Describe() << "\n---\n" << parsed.Describe();
  for (std::size_t i = 0; i < walked.texts.size(); ++i) {
    EXPECT_EQ(walked.texts[i].chain, parsed.texts[i].chain) << "text " << i;
    EXPECT_EQ(walked.texts[i].text, parsed.texts[i].text) << "text " << i;
  }
  ASSERT_EQ(walked.notices.size(), parsed.notices.size()) << walked.Describe() << "\n---\n" << parsed.Describe();
  for (std::size_t i = 0; i < walked.notices.size(); ++i) {
    EXPECT_EQ(walked.notices[i].kind, parsed.notices[i].kind) << "notice " << i;
    EXPECT_EQ(walked.notices[i].chain, parsed.notices[i].chain) << "notice " << i;
  }
}

// The same message with CR LF line ends.
std::string WithCrLf(std::string_view mail) {
  std::string converted;
  for (const char c : mail) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

TEST(MailWalker, HandsOnWhatGmimesParseGivesOrDeclinesHavingHandedOnNothing) {
  const Limits limits;
  std::vector<Case> cases = Cases();
  // Every case whose line ends are all alike once more with CR LF, which GMime reads with its
  // own rules (a prologue's and an epilogue's CRs dropped, a part's kept).
  for (const Case& c : Cases()) {
    if (c.mail.find('\r') == std::string::npos) cases.push_back({c.name, WithCrLf(c.mail), c.walked});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.mail.find("\r\n") != std::string::npos ? ", CR LF" : ""));
    RecordingSink walked;
    DecodeContext walkedContext(walked, limits);
    EXPECT_EQ(WalkHeldMessage(walkedContext, c.mail, 1), c.walked);
    RecordingSink parsed;
    DecodeContext parsedContext(parsed, limits);
    MemoryBlocks blocks(c.mail);
    DecodeMessageWithGmime(parsedContext, blocks, 1);
    ASSERT_FALSE(parsed.texts.empty());
    if (c.walked) {
      Compare(walked, parsed);
    } else {
      EXPECT_TRUE(walked.texts.empty() && walked.notices.empty()) << walked.Describe();
    }
    // The decoder as the helper runs it, whichever road the message takes.
    Compare(testing::DecodeBytesAs(Format::Mail, c.mail), parsed);
  }
}

TEST(MailWalker, HostileShapesEndAtTheExistingLimitsWithTheirNotices) {
  // More parts than a container may have, in a message small enough to be walked: the walk
  // stops at the limit with its notice, and keeps no more than that many parts.
  Limits limits;
  limits.membersPerContainer = 1000;
  const std::string many = ManyParts(5000);
  RecordingSink walked;
  DecodeContext context(walked, limits);
  ASSERT_TRUE(WalkHeldMessage(context, many, 1));
  EXPECT_TRUE(walked.HasNotice(NoticeKind::MembersLimit)) << walked.notices.size();
  EXPECT_EQ(walked.notices.size(), 1u);
  EXPECT_LT(walked.texts.size(), 1100u);
  // The same as GMime's parse.
  RecordingSink parsed;
  DecodeContext parsedContext(parsed, limits);
  MemoryBlocks blocks(many);
  DecodeMessageWithGmime(parsedContext, blocks, 1);
  Compare(walked, parsed);
  // A million parts under the default limit: the same stop, with parts past it not kept.
  RecordingSink million;
  const Limits defaults;
  DecodeContext millionContext(million, defaults);
  ASSERT_TRUE(WalkHeldMessage(millionContext, ManyParts(1'000'000), 1));
  EXPECT_TRUE(million.HasNotice(NoticeKind::MembersLimit));
  EXPECT_LE(million.texts.size(), 2 * defaults.membersPerContainer + 2);
  // Ten thousand levels: past the parser's nesting limit the rest is scanned as it stands.
  const RecordingSink deep = testing::DecodeBytesAs(Format::Mail, Nested(10'000));
  EXPECT_TRUE(deep.HasNotice(NoticeKind::NestingLimit));
  const std::vector<std::string> found = deep.Addresses();
  EXPECT_NE(std::find(found.begin(), found.end(), "innen@beispiel.de"), found.end());
}

TEST(MailWalker, AStopAskedForWhileWalkingEndsTheMessage) {
  // The sink stops after the first few bytes: the walk hands on nothing after that.
  RecordingSink sink(16);
  const Limits limits;
  DecodeContext context(sink, limits);
  EXPECT_TRUE(WalkHeldMessage(context, ManyParts(500), 1));
  EXPECT_TRUE(context.Stopped());
  EXPECT_LE(sink.texts.size(), 1u);
}

}  // namespace
}  // namespace quorvex::deep
