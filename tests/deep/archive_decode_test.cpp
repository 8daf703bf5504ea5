// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <archive.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deep/deep_search.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using namespace std::string_literals;
using testing::ArchiveRecipe;
using testing::Chain;
using testing::Compress;
using testing::DecodeBytes;
using testing::MakeArchive;
using testing::MakeDocx;
using testing::MakeOpenDocument;
using testing::MakeZip;
using testing::RecordingSink;
using Addresses = std::vector<std::string>;

const std::string kBrief = "Sehr geehrte Damen und Herren,\nschreiben Sie an max.mustermann@firma.de.\n";

TEST(ArchiveDecode, EveryArchiveFormatHandsOnItsMembersUnderTheirNames) {
  struct Case {
    std::string what;
    ArchiveRecipe recipe;
  };
  const std::vector<Case> cases = {
      {"zip", {ARCHIVE_FORMAT_ZIP, 0, "", ""}},
      {"zip stored", {ARCHIVE_FORMAT_ZIP, 0, "zip:compression=store", ""}},
      {"tar", {ARCHIVE_FORMAT_TAR_USTAR, 0, "", ""}},
      {"pax tar", {ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, 0, "", ""}},
      {"cpio", {ARCHIVE_FORMAT_CPIO_SVR4_NOCRC, 0, "", ""}},
      {"7z", {ARCHIVE_FORMAT_7ZIP, 0, "", ""}},
      {"iso", {ARCHIVE_FORMAT_ISO9660, 0, "", ""}},
      {"tar.gz", {ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, "", ""}},
      {"tar.bz2", {ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_BZIP2, "", ""}},
      {"tar.xz", {ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_XZ, "", ""}},
      {"tar.zst", {ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_ZSTD, "", ""}},
      {"cpio.lz4", {ARCHIVE_FORMAT_CPIO_SVR4_NOCRC, ARCHIVE_FILTER_LZ4, "", ""}},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        MakeArchive(c.recipe, {{"ordner/brief.txt", kBrief}, {"leer.txt", ""}, {"zwei.txt", "b: ab@cd.com"}});
    const RecordingSink sink = DecodeBytes(bytes);
    EXPECT_EQ(sink.AddressesAt({"ordner/brief.txt"}), Addresses{"max.mustermann@firma.de"}) << c.what << "\n" << sink.Describe();
    EXPECT_EQ(sink.AddressesAt({"zwei.txt"}), Addresses{"ab@cd.com"}) << c.what << "\n" << sink.Describe();
    EXPECT_TRUE(sink.notices.empty()) << c.what << "\n" << sink.Describe();
  }
}

TEST(ArchiveDecode, ACompressedTextIsTheFileItself) {
  for (int filter : {ARCHIVE_FILTER_GZIP, ARCHIVE_FILTER_BZIP2, ARCHIVE_FILTER_XZ, ARCHIVE_FILTER_ZSTD,
                     ARCHIVE_FILTER_LZ4, ARCHIVE_FILTER_LZIP}) {
    const RecordingSink sink = DecodeBytes(Compress(filter, kBrief));
    EXPECT_EQ(sink.AddressesAt({}), Addresses{"max.mustermann@firma.de"}) << filter << "\n" << sink.Describe();
  }
}

TEST(ArchiveDecode, ADocxInATarGzInAZipIsFoundWithItsWholeChain) {
  const std::string docx = MakeDocx("<w:p><w:r><w:t>max</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>.muster@firma.de</w:t></w:r></w:p>");
  const std::string tarGz = MakeArchive({ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, "", ""},
                                        {{"ordner/brief.docx", docx}, {"ordner/notiz.txt", "n: no@tiz.de"}});
  const std::string zip = MakeZip({{"archiv.tar.gz", tarGz}});
  const RecordingSink sink = DecodeBytes(zip);
  EXPECT_EQ(sink.AddressesAt({"archiv.tar.gz", "ordner/brief.docx", "word/document.xml"}), Addresses{"max.muster@firma.de"})
      << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({"archiv.tar.gz", "ordner/notiz.txt"}), Addresses{"no@tiz.de"}) << sink.Describe();
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
}

TEST(ArchiveDecode, OfficeDocumentsGiveTheTextOfTheirXmlParts) {
  struct Case {
    std::string what;
    std::string bytes;
    Chain chain;
    Addresses expected;
  };
  const std::string contentTypes = R"(<?xml version="1.0"?><Types xmlns="x"><Default Extension="xml" ContentType="x"/></Types>)";
  const std::vector<Case> cases = {
      {"docx split over runs, paragraphs apart",
       MakeDocx("<w:p><w:r><w:t>in</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:t>fo@firma.de</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>next</w:t></w:r></w:p>"),
       {"word/document.xml"}, {"info@firma.de"}},
      {"xlsx shared strings and a mailto relation",
       MakeZip({{"[Content_Types].xml", contentTypes},
                {"xl/sharedStrings.xml", "<sst><si><r><rPr><b/></rPr><t>buch</t></r><r><t>haltung@firma.de</t></r></si>"
                                         "<si><t>Umsatz</t></si></sst>"},
                {"xl/worksheets/_rels/sheet1.xml.rels",
                 "<Relationships><Relationship Id=\"rId1\" Target=\"mailto:chef%40firma.de\" TargetMode=\"External\"/>"
                 "</Relationships>"}}),
       {}, {}},
      {"pptx slide runs",
       MakeZip({{"[Content_Types].xml", contentTypes},
                {"ppt/slides/slide1.xml", "<p:sld><a:p><a:r><a:rPr lang=\"de\"/><a:t>ver</a:t></a:r><a:r><a:rPr lang=\"de\" b=\"1\"/>"
                                          "<a:t>trieb@firma.de</a:t></a:r></a:p><a:p><a:r><a:t>Folie</a:t></a:r></a:p></p:sld>"}}),
       {"ppt/slides/slide1.xml"}, {"vertrieb@firma.de"}},
      {"odt spans", MakeOpenDocument("application/vnd.oasis.opendocument.text",
                                     "<office:text><text:p>max<text:span text:style-name=\"T1\">.muster@firma.de</text:span></text:p>"
                                     "<text:p>next</text:p></office:text>"),
       {"content.xml"}, {"max.muster@firma.de"}},
      {"ods cells", MakeOpenDocument("application/vnd.oasis.opendocument.spreadsheet",
                                     "<office:spreadsheet><table:table><table:table-row><table:table-cell><text:p>ab@firma.de</text:p>"
                                     "</table:table-cell><table:table-cell><text:p>next</text:p></table:table-cell>"
                                     "</table:table-row></table:table></office:spreadsheet>"),
       {"content.xml"}, {"ab@firma.de"}},
      {"odp link", MakeOpenDocument("application/vnd.oasis.opendocument.presentation",
                                    "<office:presentation><draw:page><draw:frame><draw:text-box><text:p>"
                                    "<text:a xlink:href=\"mailto:presse&#64;firma.de\">Presse</text:a></text:p>"
                                    "</draw:text-box></draw:frame></draw:page></office:presentation>"),
       {"content.xml"}, {"presse@firma.de"}},
  };
  for (const Case& c : cases) {
    const RecordingSink sink = DecodeBytes(c.bytes);
    if (!c.chain.empty()) {
      EXPECT_EQ(sink.AddressesAt(c.chain), c.expected) << c.what << "\n" << sink.Describe();
    }
    for (const testing::RecordedText& text : sink.texts) {
      EXPECT_EQ(text.text.find(".denext"), std::string::npos) << c.what << ": paragraphs joined\n" << sink.Describe();
    }
  }
  const RecordingSink xlsx = DecodeBytes(cases[1].bytes);
  EXPECT_EQ(xlsx.AddressesAt({"xl/sharedStrings.xml"}), Addresses{"buchhaltung@firma.de"}) << xlsx.Describe();
  EXPECT_EQ(xlsx.AddressesAt({"xl/worksheets/_rels/sheet1.xml.rels"}), Addresses{"chef@firma.de"}) << xlsx.Describe();
}

TEST(ArchiveDecode, ALinkInAnOfficeAttributeIsReadWithItsEscapesDecoded) {
  const RecordingSink sink = DecodeBytes(MakeDocx(
      "<w:document><w:body><w:p><a:hlinkClick tooltip=\"mailto:Hans%20Meier%20%3Chans.meier@firma.de%3E\"/>"
      "<w:r><w:t>Text</w:t></w:r></w:p></w:body></w:document>"));
  EXPECT_EQ(sink.Addresses(), Addresses{"hans.meier@firma.de"}) << sink.Describe();
}

TEST(ArchiveDecode, MembersInUtf16AndRunsInBinaryMembersAreTranscribed) {
  std::string utf16 = "\xff\xfe"s;
  for (char c : "Mail: utf@sechzehn.de"s) utf16 += {c, '\0'};
  std::string binary = "\xd0\xcf\x11\xe0\x01\x02"s;
  for (char c : "run@binaer.de"s) binary += {c, '\0'};
  binary += "\x00\x00\x07\x08"s;
  const RecordingSink sink = DecodeBytes(MakeZip({{"u.txt", utf16}, {"alt.doc", binary}, {"ref.htm", "an&#64;ref.de"}}));
  EXPECT_EQ(sink.AddressesAt({"u.txt"}), Addresses{"utf@sechzehn.de"}) << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({"alt.doc"}), Addresses{"run@binaer.de"}) << sink.Describe();
  EXPECT_EQ(sink.AddressesAt({"ref.htm"}), Addresses{"an@ref.de"}) << sink.Describe();
}

TEST(ArchiveDecode, AnEncryptedMemberIsANoticeAndTheOthersAreRead) {
  const std::string zip = MakeArchive({ARCHIVE_FORMAT_ZIP, 0, "zip:encryption=zipcrypt", "geheim"},
                                      {{"geheim.txt", "x: secret@firma.de"}});
  const RecordingSink sink = DecodeBytes(MakeZip({{"vorher.txt", "v: vor@her.de"}, {"innen.zip", zip}, {"nachher.txt", "n: nach@her.de"}}));
  EXPECT_TRUE(sink.HasNotice(NoticeKind::Encrypted, {"innen.zip", "geheim.txt"})) << sink.Describe();
  EXPECT_EQ(sink.Addresses(), (Addresses{"vor@her.de", "nach@her.de"})) << sink.Describe();
}

TEST(ArchiveDecode, ATruncatedArchiveKeepsWhatCameBeforeTheBreak) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "zeile " + std::to_string(i) + " ohne adresse\n";
  const std::string zip = MakeZip({{"erst.txt", "e: erst@firma.de"}, {"gross.txt", big}, {"spaet.txt", "s: spaet@firma.de"}});
  const std::string cut = zip.substr(0, zip.size() / 2);
  const RecordingSink sink = DecodeBytes(cut);
  EXPECT_EQ(sink.Addresses(), Addresses{"erst@firma.de"}) << sink.Describe();
  EXPECT_TRUE(sink.HasNotice(NoticeKind::Broken)) << sink.Describe();

  // A tar.gz cut inside its compressed stream.
  const std::string tgz = MakeArchive({ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, "", ""},
                                      {{"erst.txt", "e: erst@firma.de"}, {"gross.txt", big}});
  const RecordingSink tarSink = DecodeBytes(tgz.substr(0, tgz.size() / 2));
  EXPECT_EQ(tarSink.Addresses(), Addresses{"erst@firma.de"}) << tarSink.Describe();
  EXPECT_TRUE(tarSink.HasNotice(NoticeKind::Broken)) << tarSink.Describe();
}

TEST(ArchiveDecode, AnEmptyCompressedStreamIsNoBrokenOneButACutHeaderIs) {
  for (const int filter : {ARCHIVE_FILTER_GZIP, ARCHIVE_FILTER_BZIP2, ARCHIVE_FILTER_XZ, ARCHIVE_FILTER_ZSTD}) {
    const std::string empty = Compress(filter, "");
    ASSERT_EQ(Sniff(empty), Format::Compressed) << filter;
    const RecordingSink sink = DecodeBytes(empty);
    EXPECT_TRUE(sink.notices.empty()) << filter << "\n" << sink.Describe();
    EXPECT_EQ(sink.bytes, 0u) << filter;
  }
  const std::string gz = Compress(ARCHIVE_FILTER_GZIP, "hallo an a@b.de");
  EXPECT_TRUE(DecodeBytes(gz.substr(0, 15)).HasNotice(NoticeKind::Broken));
}

TEST(ArchiveDecode, CorruptCompressedDataIsBrokenNotACrash) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "zeile " + std::to_string(i) + "\n";
  std::string zip = MakeZip({{"a.txt", text}, {"b.txt", "b: bb@firma.de"}});
  // Over the first local header's extra fields and into its deflated data.
  for (std::size_t i = 40; i < 200; ++i) zip[i] = static_cast<char>(0xff);
  const RecordingSink sink = DecodeBytes(zip);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::Broken)) << sink.Describe();
}

TEST(ArchiveDecode, AContainerWithTooManyMembersStopsAtTheLimit) {
  std::vector<testing::Member> members;
  for (int i = 0; i < 50; ++i) members.push_back({"m" + std::to_string(i) + ".txt", "x" + std::to_string(i) + "@firma.de"});
  Limits limits;
  limits.membersPerContainer = 10;
  const RecordingSink sink = DecodeBytes(MakeZip({{"innen.zip", MakeZip(members)}}), limits);
  EXPECT_EQ(sink.Addresses().size(), 10u) << sink.Describe();
  EXPECT_TRUE(sink.HasNotice(NoticeKind::MembersLimit, {"innen.zip"})) << sink.Describe();
}

TEST(ArchiveDecode, ContainersDeeperThanTheLimitAreNotOpened) {
  std::string nested = "tief: unten@firma.de";
  std::string name = "text.txt";
  Chain chain;
  for (int level = 0; level < 6; ++level) {
    nested = MakeZip({{name, nested}});
    chain.insert(chain.begin(), name);
    name = "ebene" + std::to_string(level) + ".zip";
  }
  // Six zips: the file and five inside it; the text lies in the sixth.
  Limits limits;
  limits.depth = 6;
  EXPECT_EQ(DecodeBytes(nested, limits).Addresses(), Addresses{"unten@firma.de"});
  limits.depth = 5;
  const RecordingSink sink = DecodeBytes(nested, limits);
  EXPECT_TRUE(sink.Addresses().empty()) << sink.Describe();
  chain.pop_back();
  EXPECT_TRUE(sink.HasNotice(NoticeKind::DepthLimit, chain)) << sink.Describe();
}

}  // namespace
}  // namespace quorvex::deep
