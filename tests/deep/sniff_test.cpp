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
using testing::Compress;
using testing::MakeArchive;
using testing::MakeDocx;
using testing::MakeOpenDocument;
using testing::MakeZip;

const std::string kText = "Kontakt: max@firma.de\n";

TEST(Sniff, RecognisesFormatsByTheirFirstBytes) {
  struct Case {
    std::string what;
    std::string bytes;
    Format expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", Format::Plain},
      {"text", kText, Format::Plain},
      {"zip", MakeZip({{"a.txt", kText}}), Format::Archive},
      {"empty zip", MakeZip({}), Format::Archive},
      {"docx", MakeDocx("<w:p/>"), Format::OfficeOpenXml},
      {"odt", MakeOpenDocument("application/vnd.oasis.opendocument.text", "<text:p/>"), Format::OpenDocument},
      {"zip with a mimetype that is no office", MakeZip({{"mimetype", "application/epub+zip", true}}), Format::Archive},
      {"tar", MakeArchive({ARCHIVE_FORMAT_TAR_USTAR, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"pax tar", MakeArchive({ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"cpio", MakeArchive({ARCHIVE_FORMAT_CPIO_SVR4_NOCRC, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"7z", MakeArchive({ARCHIVE_FORMAT_7ZIP, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"iso", MakeArchive({ARCHIVE_FORMAT_ISO9660, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"ar", "!<arch>\na.txt/          0           0     0     644     22        `\n" + kText, Format::Archive},
      {"gnu tar", MakeArchive({ARCHIVE_FORMAT_TAR_GNUTAR, 0, "", ""}, {{"a.txt", kText}}), Format::Archive},
      {"gzip", Compress(ARCHIVE_FILTER_GZIP, kText), Format::Compressed},
      {"bzip2", Compress(ARCHIVE_FILTER_BZIP2, kText), Format::Compressed},
      {"xz", Compress(ARCHIVE_FILTER_XZ, kText), Format::Compressed},
      {"zstd", Compress(ARCHIVE_FILTER_ZSTD, kText), Format::Compressed},
      {"lz4", Compress(ARCHIVE_FILTER_LZ4, kText), Format::Compressed},
      {"compress", Compress(ARCHIVE_FILTER_COMPRESS, kText), Format::Compressed},
      {"random bytes behind compress's two-byte magic", "\x1f\x9d\x26\x64NKX7k\xd5\xf1"s, Format::Plain},
      {"utf-16 after a tenth of other bytes", std::string(10, 'x') + "a\0b\0@\0c\0.\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z\0a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0"s, Format::Utf16},
      {"tar.gz", MakeArchive({ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, "", ""}, {{"a.txt", kText}}),
       Format::Compressed},
      {"pdf", "%PDF-1.4\n1 0 obj\n", Format::Pdf},
      {"pdf after junk", "junk\r\n%PDF-1.7\n", Format::Pdf},
      {"mail", "From: Max <max@firma.de>\r\nTo: a@b.de\r\nSubject: Hallo\r\n\r\nText", Format::Mail},
      {"mail with folded header", "Received: from x\n\tby y\nDate: Mon, 1 Jan 2024\n\nText", Format::Mail},
      {"mail cut inside its headers", "Return-Path: <a@b.de>\nMessage-ID: <1@b.de>\nX-Long: " + std::string(100, 'x'),
       Format::Mail},
      {"mbox", "From max@firma.de Mon Jan  1 00:00:00 2024\nFrom: max@firma.de\nSubject: x\n\nText\n", Format::Mbox},
      {"key-value text is no mail", "Subject: Liste\nTo: alle\n\nText", Format::Plain},
      {"one header is no mail", "From: max@firma.de\n\nText", Format::Plain},
      {"a text after headers is no mail", "From: a@b.de\nDate: heute\nkein Feld\n\nText", Format::Plain},
      {"field names in any case", "FROM: a@b.de\nmessage-ID: <1@b.de>\n\nText", Format::Mail},
      {"a repeated field counts once", "From: a@b.de\nFROM: c@d.de\n\nText", Format::Plain},
      {"names that only begin like known ones", "Fromage: Brie\nDated: heute\nTox: 1\n\nText", Format::Plain},
      {"From line of a text", "From me to you\nwith love\n", Format::Plain},
      {"utf-16 with mark", "\xff\xfe"s + "a\0@\0b\0"s, Format::Utf16},
      {"utf-16 without mark", "a\0b\0@\0c\0.\0d\0e\0"s, Format::Utf16},
      {"compound file", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"s + std::string(504, '\0'), Format::Compound},
      {"a zip named anything is a zip", "PK\x03\x04"s + std::string(40, '\0'), Format::Archive},
  };
  for (const Case& c : cases) EXPECT_EQ(Sniff(c.bytes.substr(0, kSniffBytes)), c.expected) << c.what;
}

TEST(Sniff, OnlyMailsAndCompoundFilesReplaceTheirRawBytes) {
  for (Format format : {Format::Plain, Format::Archive, Format::Compressed, Format::OfficeOpenXml,
                        Format::OpenDocument, Format::Pdf, Format::Utf16}) {
    EXPECT_TRUE(ScansRawBytes(format));
  }
  EXPECT_FALSE(ScansRawBytes(Format::Mail));
  EXPECT_FALSE(ScansRawBytes(Format::Mbox));
  EXPECT_FALSE(ScansRawBytes(Format::Compound));
}

}  // namespace
}  // namespace quorvex::deep
