// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Files made to stall, balloon or crash a decoder, each followed by a plain file: the run ends
// (within each file's time; the test's own timeout is the guard), the file after is scanned,
// and a notice names the hostile file and what happened to it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "deep_test_support.h"
#include "extraction/intake.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

std::string MailHead(const std::string& contentType) {
  return "From: a@b.de\r\nTo: c@d.de\r\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\nMessage-ID: <1@b.de>\r\n"
         "MIME-Version: 1.0\r\nContent-Type: " +
         contentType + "\r\n\r\n";
}

// One message with `parts` tiny parts.
std::string ManyParts(int parts) {
  std::string mail = MailHead("multipart/mixed; boundary=\"t\"");
  for (int i = 0; i < parts; ++i) mail += "--t\r\n\r\nx\r\n";
  return mail + "--t--\r\n";
}

// Multiparts in multiparts, `levels` deep.
std::string DeeplyNested(int levels) {
  std::string mail = MailHead("multipart/mixed; boundary=\"b0\"");
  for (int i = 1; i < levels; ++i) {
    mail += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i) +
            "\"\r\n\r\n";
  }
  return mail + "--b" + std::to_string(levels - 1) + "\r\n\r\ninnen@beispiel.de\r\n";
}

std::string TinyMessages(int count) {
  std::string mbox;
  for (int i = 0; i < count; ++i) {
    mbox += "From a@b.de Mon Jan  1 00:00:00 2024\nFrom: a@b.de\nMessage-ID: <" + std::to_string(i) +
            "@b.de>\nSubject: =?utf-8?q?x?=\n\nm@n.de\n";
  }
  return mbox;
}

// A PDF of the given objects (the catalog is object 1), with a cross-reference table.
std::string Pdf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  return pdf + "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<<" + dictionary + "/Length " + std::to_string(data.size()) + ">>stream\n" + data + "\nendstream";
}

constexpr const char* kFont = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>";

// A page tree whose node lists itself among its kids.
std::string CyclicPageTree() {
  return Pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[2 0 R 3 0 R]/Count 2>>",
              "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>",
              Stream("", "BT /F1 12 Tf 10 100 Td (kreis@pdf.de) Tj ET"), kFont});
}

// Form XObjects each drawing the one below ten times, nine levels: a billion texts to draw.
std::string XObjectLaughs() {
  std::vector<std::string> objects = {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                      "", kFont};
  constexpr int kLevels = 9;
  const int first = static_cast<int>(objects.size()) + 1;  // X0's object number
  objects.push_back(Stream("/Type/XObject/Subtype/Form/BBox[0 0 200 200]/Resources<</Font<</F1 4 0 R>>>>",
                           "BT /F1 12 Tf 10 100 Td (lachen@pdf.de) Tj ET"));
  for (int level = 1; level <= kLevels; ++level) {
    std::string draws;
    for (int i = 0; i < 10; ++i) draws += "/X Do ";
    objects.push_back(Stream("/Type/XObject/Subtype/Form/BBox[0 0 200 200]/Resources<</XObject<</X " +
                                 std::to_string(first + level - 1) + " 0 R>>>>",
                             draws));
  }
  objects[2] = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<</XObject<</X " +
               std::to_string(first + kLevels) + " 0 R>>>>/Contents " + std::to_string(first + kLevels + 1) +
               " 0 R>>";
  objects.push_back(Stream("", "/X Do"));
  return Pdf(objects);
}

// A page whose content stream inflates to `bytes` blanks.
std::string InflatingPage(std::size_t bytes) {
  z_stream stream{};
  deflateInit(&stream, 1);
  const std::string blanks(std::size_t{1} << 20, ' ');
  std::string packed;
  char out[1 << 16];
  for (std::size_t done = 0; done <= bytes; done += blanks.size()) {
    const bool last = done + blanks.size() > bytes;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blanks.data()));
    stream.avail_in = last ? 0 : static_cast<uInt>(blanks.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      packed.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return Pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
              "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>",
              Stream("/Filter/FlateDecode", packed)});
}

struct HostileCase {
  const char* name;
  std::string bytes;
  // What a notice about it says, any of these; empty: the decoder copes without one.
  std::vector<std::string> words;
};

class NoticeHost : public IntakeHost {
 public:
  std::vector<std::string> found;
  std::vector<std::string> notices;
  bool Take(const IntakeEvent& event) override {
    if (event.kind == IntakeEvent::Kind::Notice) notices.emplace_back(event.text);
    if (event.kind == IntakeEvent::Kind::Found) {
      for (std::size_t i = 0; i < event.addresses->Size(); ++i) found.emplace_back(event.addresses->At(i));
    }
    return true;
  }
  ReadFailureAnswer AskReadFailure(const ReadFailure&) override { return ReadFailureAnswer::Skip; }
};

TEST(HostileDecoding, EachHostileFileEndsWithinItsTimeAndTheNextIsScanned) {
  const std::vector<std::string> stalled = {"Zeitlimit von 2 s", "Speichergrenze", "abgestürzt"};
  const std::vector<HostileCase> cases = {
      {"viele-teile.eml", ManyParts(300'000), {"mehr als 100.000 Einträge", "Zeitlimit", "Speichergrenze"}},
      {"verschachtelt.eml", DeeplyNested(10'000), {}},
      {"winzig.mbox", TinyMessages(200'000), {"mehr als 100.000 Einträge", "Zeitlimit", "Speichergrenze"}},
      {"kreis.pdf", CyclicPageTree(), {}},
      {"lachen.pdf", XObjectLaughs(), stalled},
      {"aufgeblasen.pdf", InflatingPage(std::size_t{512} << 20), {}},
  };
  const testing::TempDir temp;
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hostile = temp.WriteFile(c.name, c.bytes);
    const std::string after = temp.WriteFile(std::string("danach-") + c.name + ".txt", "danach@beispiel.de");
    IntakeSettings settings;
    settings.jobs = 2;
    settings.reading.deep = true;
    settings.reading.deepLimits.secondsPerFile = 2;
    settings.reading.deepLimits.helperMemoryBytes = std::uint64_t{512} << 20;
    NoticeHost host;
    Intake intake(settings);
    ASSERT_EQ(intake.TakeIn({hostile, after}, host), IntakeOutcome::Completed);
    EXPECT_NE(std::find(host.found.begin(), host.found.end(), "danach@beispiel.de"), host.found.end());
    const std::string notices = ::testing::PrintToString(host.notices);
    if (c.words.empty()) continue;
    const bool said = std::any_of(host.notices.begin(), host.notices.end(), [&](const std::string& notice) {
      return notice.find("'" + hostile) != std::string::npos &&
             std::any_of(c.words.begin(), c.words.end(),
                         [&notice](const std::string& word) { return notice.find(word) != std::string::npos; });
    });
    EXPECT_TRUE(said) << notices;
  }
}

}  // namespace
}  // namespace quorvex
