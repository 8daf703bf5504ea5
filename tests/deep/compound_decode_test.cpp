// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Compound files read stream by stream: Outlook messages with their properties, recipients
// and attachments, Excel workbooks with their strings joined across records, any other stream
// on its own; and the limits on files whose directory lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compound_builder.h"
#include "deep/compressed_rtf.h"
#include "deep/deep_search.h"
#include "deep/workbook_text.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using namespace std::string_literals;
using testing::Chain;
using testing::DecodeBytes;
using testing::MakeCompound;
using testing::MakeDocx;
using testing::RecordingSink;
using testing::Utf16Le;
using Addresses = std::vector<std::string>;

TEST(CompoundDecode, AMessageBodyAcrossScatteredSectorsGivesTheWholeAddressOnly) {
  const std::string msg = testing::SeamMessage();
  ASSERT_EQ(Sniff(msg.substr(0, kSniffBytes)), Format::Compound);
  EXPECT_FALSE(ScansRawBytes(Format::Compound)) << "the streams replace the raw bytes";
  const RecordingSink sink = DecodeBytes(msg);
  EXPECT_EQ(sink.Addresses(), Addresses{"nitingajale@hotmail.com"}) << sink.Describe();
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
}

TEST(CompoundDecode, AMessageGivesItsPropertiesRecipientsAndAttachmentsWithTheirChains) {
  const std::string msg = MakeCompound({
      {"__substg1.0_0037001F", Utf16Le("Anfrage von kunde@firma.de")},
      {"__substg1.0_0C1F001E", "absender@firma.de"},
      {"__substg1.0_8005101F", "\x0a\0\0\0"s},
      {"__substg1.0_8005101F-00000000", Utf16Le("mehrfach@firma.de")},
      {"__recip_version1.0_#00000000/__substg1.0_39FE001F", Utf16Le("empfaenger@firma.de")},
      {"__recip_version1.0_#00000000/__substg1.0_3001001F", Utf16Le("Erika Muster")},
      {"__attach_version1.0_#00000000/__substg1.0_3707001F", Utf16Le("angebot.docx")},
      {"__attach_version1.0_#00000000/__substg1.0_37010102",
       MakeDocx("<w:document><w:body><w:p><w:r><w:t>an verkauf@firma.de</w:t></w:r></w:p></w:body></w:document>")},
      {"__attach_version1.0_#00000001/__substg1.0_3001001F", Utf16Le("Weitergeleitet")},
      {"__attach_version1.0_#00000001/__substg1.0_3701000D/__substg1.0_1000001F", Utf16Le("von innen@firma.de")},
      {"__attach_version1.0_#00000002/__substg1.0_37010102", "Notiz an ohne.name@firma.de"},
  });
  const RecordingSink sink = DecodeBytes(msg);
  // The directory's order, not the order of writing.
  Addresses atMessage = sink.AddressesAt({});
  std::sort(atMessage.begin(), atMessage.end());
  EXPECT_EQ(atMessage, (Addresses{"absender@firma.de", "empfaenger@firma.de", "kunde@firma.de", "mehrfach@firma.de"}))
      << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({"Anhang: angebot.docx", "word/document.xml"}), Addresses{"verkauf@firma.de"});
  EXPECT_EQ(sink.AddressesAt({"Anhang: Weitergeleitet"}), Addresses{"innen@firma.de"});
  EXPECT_EQ(sink.AddressesAt({"Anhang: 3"}), Addresses{"ohne.name@firma.de"});
  EXPECT_TRUE(DecodeBytes(MakeCompound({})).texts.empty()) << "an empty compound file is no broken one";
  EXPECT_TRUE(DecodeBytes(MakeCompound({})).notices.empty());
}

// The body as compressed RTF, where a flag byte stands before every eight tokens, inside the
// address too.
TEST(CompoundDecode, ACompressedRtfBodyIsDecompressedBeforeItIsScanned) {
  // Flag bits (lowest first) say literal (0) or reference (1): here eight literals, then a
  // reference to "{\rtf1\ansi" at the start of the preset dictionary, then the end marker.
  std::string compressed;
  compressed += '\0';
  compressed += "an: max@";
  compressed += '\x06';  // literal, reference, end
  compressed += 'f';
  compressed += "\x00\x09"s;  // offset 0, length 9 + 2 = 11: "{\rtf1\ansi"
  const std::uint16_t end = static_cast<std::uint16_t>((207 + 8 + 1 + 11) << 4);
  compressed += static_cast<char>(end >> 8);
  compressed += static_cast<char>(end & 0xFF);
  const auto Header = [](std::uint32_t compressedSize, std::uint32_t rawSize, std::string_view kind) {
    std::string header;
    for (std::uint32_t v : {compressedSize, rawSize}) {
      for (int i = 0; i < 4; ++i) header += static_cast<char>(v >> (8 * i));
    }
    return header + std::string(kind) + "\0\0\0\0"s;
  };
  const std::string lzfu = Header(static_cast<std::uint32_t>(compressed.size() + 12), 100, "LZFu") + compressed;
  EXPECT_EQ(DecompressRtf(lzfu, 1000), "an: max@f{\\rtf1\\ansi"s);
  EXPECT_EQ(DecompressRtf(lzfu, 5), "an: m"s) << "the cap holds";
  EXPECT_EQ(DecompressRtf(Header(20, 8, "MELA") + "{\\rtf1 a@b.de}", 1000), "{\\rtf1 a"s) << "stored, to its size";
  EXPECT_EQ(DecompressRtf(Header(20, 8, "ABCD") + "x", 1000), std::nullopt);
  EXPECT_EQ(DecompressRtf("LZFu", 1000), std::nullopt);
  EXPECT_EQ(DecompressRtf(lzfu.substr(0, lzfu.size() - 3), 1000), "an: max@f"s) << "cut inside a reference";

  std::string withAddress = "\0"s + "Mail an "s + "\0"s + "kontakt@"s + "\0"s + "firma.de"s;
  const std::string msg = MakeCompound({{"__substg1.0_10090102", Header(40, 24, "LZFu") + withAddress}});
  const RecordingSink sink = DecodeBytes(msg);
  EXPECT_EQ(sink.Addresses(), Addresses{"kontakt@firma.de"}) << sink.Describe();
}

TEST(CompoundDecode, AWorkbookJoinsAStringSplitByAContinueRecord) {
  const RecordingSink sink = DecodeBytes(testing::SplitStringWorkbook());
  EXPECT_EQ(sink.Addresses(), Addresses{"mail@peterjul.dk"}) << sink.Describe();
}

std::string Record(std::uint16_t type, std::string_view body) {
  return std::string{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                     static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)} +
         std::string(body);
}

TEST(WorkbookText, ReadsStringsWhereverRecordsCutThem) {
  const std::string bof = Record(0x0809, "\x00\x06\x05\x00"s + std::string(12, '\0'));
  const std::string sstHead = "\x09\0\0\0\x09\0\0\0"s;
  struct Case {
    const char* what;
    std::string records;
    std::string strings;
  };
  const std::vector<Case> cases = {
      {"wide characters going on as 8-bit ones",
       Record(0x00FC, sstHead + "\x0d\0\x01"s + Utf16Le("ab@c")) + Record(0x003C, "\0.firma.de"s), "ab@c.firma.de\n"},
      {"8-bit characters going on as wide ones",
       Record(0x00FC, sstHead + "\x0d\0\0ab@c"s) + Record(0x003C, "\x01"s + Utf16Le(".firma.de")), "ab@c.firma.de\n"},
      {"a cut between two strings has no flag byte",
       Record(0x00FC, sstHead + "\x02\0\0xy"s) + Record(0x003C, "\x06\0\0a@b.de"s), "xy\na@b.de\n"},
      {"rich text runs and an extension cut by a record",
       Record(0x00FC, sstHead + "\x04\0\x0c\x01\0\x02\0\0\0a@bc"s + "1234"s) + Record(0x003C, "xy"s + "\x01\0\0z"s),
       "a@bc\nz\n"},
      {"a cell's own text", Record(0x0204, "\0\0\0\0\0\0\x07\0\0x@y.org"s), "x@y.org\n"},
      {"a comment's text after its object record",
       Record(0x01B6, std::string(10, '\0') + "\x05\0"s + std::string(6, '\0')) + Record(0x003C, "\x01"s + Utf16Le("a@b.d")),
       "a@b.d\n"},
      {"a string longer than its records keeps what is there", Record(0x00FC, sstHead + "\x40\0\0abc"s), "abc"},
      {"a wide character cut in half", Record(0x00FC, sstHead + "\x02\0\x01" "a"s) + Record(0x003C, "\0bc"s), "bc\n"},
  };
  for (const Case& c : cases) {
    const WorkbookText text = ReadWorkbookText(bof + c.records);
    EXPECT_EQ(text.strings, c.strings) << c.what;
    EXPECT_FALSE(text.notBiff8 || text.encrypted) << c.what;
  }
}

TEST(WorkbookText, OtherRecordsStandApartAndEncryptionOrAnotherVersionIsSaid) {
  const std::string bof = Record(0x0809, "\x00\x06\x05\x00"s + std::string(12, '\0'));
  const WorkbookText text = ReadWorkbookText(bof + Record(0x01B8, "ver") + Record(0x01B8, "bunden"));
  EXPECT_NE(text.otherRecords.find("ver\nbunden\n"), std::string::npos);
  EXPECT_TRUE(ReadWorkbookText(bof + Record(0x002F, "xx") + Record(0x0204, "\0\0\0\0\0\0\x01\0\0x"s)).encrypted);
  EXPECT_TRUE(ReadWorkbookText(Record(0x0809, "\x00\x05"s)).notBiff8) << "BIFF5";
  EXPECT_TRUE(ReadWorkbookText("").notBiff8);
  EXPECT_TRUE(ReadWorkbookText(bof.substr(0, 5)).notBiff8);
}

TEST(CompoundDecode, ABrokenCompoundFileIsSaidAndItsBytesAreScannedAsTheyStand) {
  const std::string bytes = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"s + std::string(600, 'x') + " an kaputt@firma.de ";
  const RecordingSink sink = DecodeBytes(bytes);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::Broken, {})) << sink.Describe();
  EXPECT_EQ(sink.Addresses(), Addresses{"kaputt@firma.de"});
}

TEST(CompoundDecode, ADirectoryWhoseEntriesShareTheirSectorsEndsAtTheRatioLimit) {
  std::vector<testing::CompoundStream> streams{{"gross", std::string(1 << 20, 'x') + " a@b.de"}};
  for (int i = 0; i < 300; ++i) streams.push_back({"kopie" + std::to_string(i), std::string(8, 'y')});
  std::string bomb = MakeCompound(streams);
  testing::ShareSectors(bomb, "gross", "kopie");
  Limits limits;
  limits.compressionRatio = 20;
  const RecordingSink sink = DecodeBytes(bomb, limits);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::RatioLimit, {})) << sink.Describe();
  EXPECT_LT(sink.bytes, 40u << 20);
}

TEST(CompoundDecode, TooManyStreamsOrEmbeddedMessagesTooDeepStopAtTheLimits) {
  std::vector<testing::CompoundStream> streams;
  for (int i = 0; i < 50; ++i) streams.push_back({"s" + std::to_string(i), "t" + std::to_string(i) + "@firma.de"});
  Limits few;
  few.membersPerContainer = 10;
  const RecordingSink many = DecodeBytes(MakeCompound(streams), few);
  EXPECT_TRUE(many.HasNotice(NoticeKind::MembersLimit, {})) << many.Describe();
  EXPECT_EQ(many.Addresses().size(), 10u);

  std::string path;
  for (int i = 0; i < 5; ++i) path += "__attach_version1.0_#00000000/__substg1.0_3701000D/";
  Limits shallow;
  shallow.depth = 3;
  const RecordingSink deep = DecodeBytes(MakeCompound({{path + "__substg1.0_1000001F", Utf16Le("tief@firma.de")}}), shallow);
  EXPECT_TRUE(deep.HasNotice(NoticeKind::DepthLimit)) << deep.Describe();
  EXPECT_TRUE(deep.Addresses().empty());
  EXPECT_EQ(DecodeBytes(MakeCompound({{path + "__substg1.0_1000001F", Utf16Le("tief@firma.de")}})).Addresses(),
            Addresses{"tief@firma.de"});
}

}  // namespace
}  // namespace quorvex::deep
