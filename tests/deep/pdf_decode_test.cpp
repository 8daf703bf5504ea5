// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deep/deep_search.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using testing::DecodeBytes;
using testing::DecodeBytesAs;
using testing::MakeZip;
using testing::RecordingSink;
using Addresses = std::vector<std::string>;

// A PDF of one page per text, each shown in Helvetica; offsets in the cross-reference table
// are counted, so poppler reads it without repairs.
std::string MakePdf(const std::vector<std::string>& pageTexts) {
  std::vector<std::string> objects;
  const std::size_t pages = pageTexts.size();
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages; ++i) {
    const std::string content = "BT /F1 12 Tf 72 720 Td (" + pageTexts[i] + ") Tj ET";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST(PdfDecode, EveryPageIsATextOfTheFileItself) {
  const std::string pdf = MakePdf({"Kontakt: seite.eins@firma.de", "Zweite Seite: zwei@firma.de"});
  ASSERT_EQ(Sniff(pdf), Format::Pdf);
  const RecordingSink sink = DecodeBytes(pdf);
  EXPECT_EQ(sink.AddressesAt({}), (Addresses{"seite.eins@firma.de", "zwei@firma.de"})) << sink.Describe();
  EXPECT_EQ(sink.texts.size(), 2u) << "the raw bytes of a file are the reader's to scan\n" << sink.Describe();
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
}

TEST(PdfDecode, APdfInAnArchiveGivesItsRawBytesAndItsPages) {
  const std::string pdf = MakePdf({"Seite: innen@firma.de"});
  const RecordingSink sink = DecodeBytes(MakeZip({{"ordner/brief.pdf", pdf}}));
  EXPECT_EQ(sink.AddressesAt({"ordner/brief.pdf"}), Addresses{"innen@firma.de"}) << sink.Describe();
  EXPECT_EQ(sink.texts.size(), 2u) << sink.Describe();
}

TEST(PdfDecode, ABrokenPdfIsANoticeNotACrash) {
  const std::string pdf = MakePdf({"Seite: kaputt@firma.de"});
  for (const std::string& broken : {std::string("%PDF-1.4\n"), std::string("%PDF-1.7\n1 0 obj\n<< /Type /Catalog"),
                                    std::string("%PDF-") + std::string(1000, '\xff')}) {
    const RecordingSink sink = DecodeBytesAs(Format::Pdf, broken);
    EXPECT_TRUE(sink.HasNotice(NoticeKind::Broken, {})) << sink.Describe();
  }
  // Cut in half: poppler repairs what it can or gives up; either way no crash.
  const RecordingSink cut = DecodeBytesAs(Format::Pdf, pdf.substr(0, pdf.size() / 2));
  EXPECT_TRUE(cut.HasNotice(NoticeKind::Broken) || !cut.texts.empty()) << cut.Describe();
}

}  // namespace
}  // namespace quorvex::deep
