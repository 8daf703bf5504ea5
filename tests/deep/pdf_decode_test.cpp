// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deep/deep_search.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using testing::DecodeBytes;
using testing::DecodeBytesAs;
using testing::MakeZip;
using testing::AssemblePdf;
using testing::RecordingSink;
using Addresses = std::vector<std::string>;

// A PDF of one page per text, each shown in Helvetica.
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
  return AssemblePdf(objects);
}

// One page with a mailto: link, a text field, a choice field and a note, its objects packed
// into a compressed object stream by qpdf, as most PDFs written today are.
std::string PdfWithLinksInObjectStreams() {
  const std::string content = "BT /F1 12 Tf 72 720 Td (Schreiben Sie uns) Tj ET";
  const std::string pdf = AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R 8 0 R] >> >>",
      "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R] >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [72 710 200 730] /Border [0 0 0] "
      "/A << /S /URI /URI (mailto:Hans%20Meier%20%3Chans.meier@firma.de%3E?subject=Hallo) >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (kontakt) /TU (Fragen an hilfe@firma.de) /V (feld@firma.de) "
      "/Rect [72 600 300 620] /P 4 0 R >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /T (wahl) /Opt [(eins@firma.de) (zwei@firma.de)] /V (eins@firma.de) "
      "/Rect [72 560 300 580] /P 4 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [72 500 90 520] /Contents (Notiz von notiz@firma.de) >>",
  });
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quorvex-pdf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path in = folder / "ein.pdf";
  const std::filesystem::path out = folder / "aus.pdf";
  std::ofstream(in, std::ios::binary) << pdf;
  const std::string command = "qpdf --object-streams=generate --compress-streams=y " + in.string() + " " + out.string();
  const int status = std::system(command.c_str());
  // qpdf says 3 when it warns but wrote the file.
  EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) << command;
  std::ifstream read(out, std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return packed;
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
  EXPECT_EQ(sink.texts.size(), 3u) << sink.Describe();  // the member's name, its raw bytes, its page
}

TEST(PdfDecode, LinkTargetsFormFieldsAndNotesAreReadFromCompressedObjectStreams) {
  const std::string pdf = PdfWithLinksInObjectStreams();
  ASSERT_EQ(Sniff(pdf), Format::Pdf);
  ASSERT_NE(pdf.find("/ObjStm"), std::string::npos) << "the objects lie in an object stream";
  ASSERT_EQ(pdf.find("firma.de"), std::string::npos) << "and cannot be read from the raw bytes";
  const RecordingSink sink = DecodeBytes(pdf);
  Addresses found = sink.AddressesAt({});
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Addresses{"eins@firma.de", "feld@firma.de", "hans.meier@firma.de", "hilfe@firma.de",
                              "notiz@firma.de", "zwei@firma.de"}))
      << sink.Describe();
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
