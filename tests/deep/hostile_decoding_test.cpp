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

using deep::testing::AssemblePdf;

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

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<<" + dictionary + "/Length " + std::to_string(data.size()) + ">>stream\n" + data + "\nendstream";
}

constexpr const char* kFont = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>";

// A page tree whose node lists itself among its kids.
std::string CyclicPageTree() {
  return AssemblePdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[2 0 R 3 0 R]/Count 2>>",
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
  return AssemblePdf(objects);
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
  return AssemblePdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
              "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>",
              Stream("/Filter/FlateDecode", packed)});
}

// Raw deflate data of `mebibytes` MiB of zeros: one fully flushed chunk (it refers to nothing
// before it) repeated, then an empty last block, so that a few megabytes stand for gigabytes
// without the test compressing them.
std::string DeflatedZeros(std::size_t mebibytes) {
  const std::string zeros(std::size_t{1} << 20, '\0');
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string chunk(deflateBound(&stream, zeros.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(zeros.size());
  stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
  stream.avail_out = static_cast<uInt>(chunk.size());
  deflate(&stream, Z_FULL_FLUSH);
  chunk.resize(chunk.size() - stream.avail_out);
  deflateEnd(&stream);
  std::string data;
  data.reserve(chunk.size() * mebibytes + 2);
  for (std::size_t i = 0; i < mebibytes; ++i) data += chunk;
  return data + std::string("\x03\x00", 2);  // last block, fixed codes, nothing in it
}

// The CRC-32 of `mebibytes` MiB of zeros.
uLong CrcOfZeros(std::size_t mebibytes) {
  const std::string zeros(std::size_t{1} << 20, '\0');
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, one, static_cast<z_off_t>(zeros.size()));
  return crc;
}

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
void Put32(std::string& out, std::uint64_t value) {
  Put16(out, static_cast<std::uint32_t>(value & 0xffff));
  Put16(out, static_cast<std::uint32_t>((value >> 16) & 0xffff));
}

// A gzip file of `mebibytes` MiB of zeros, its trailer right.
std::string GzippedZeros(std::size_t mebibytes) {
  std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  gz += DeflatedZeros(mebibytes);
  Put32(gz, CrcOfZeros(mebibytes));
  Put32(gz, (std::uint64_t{mebibytes} << 20) & 0xffffffff);
  return gz;
}

// A zip bomb of overlapping entries: `entries` members whose data all end in the same kernel
// of `mebibytes` MiB of zeros. Each member's deflate data is a stored block that quotes the next
// member's local header, followed by that member's data; the central directory lists them all.
std::string OverlappingZip(std::size_t entries, std::size_t mebibytes) {
  struct Entry {
    std::string name;
    uLong crc;
    std::uint64_t packed;
    std::uint64_t size;
  };
  const auto localHeader = [](const Entry& entry) {
    std::string header("PK\x03\x04", 4);
    Put16(header, 20);
    Put16(header, 0);
    Put16(header, 8);
    Put16(header, 0);
    Put16(header, 0x21);
    Put32(header, entry.crc);
    Put32(header, entry.packed);
    Put32(header, entry.size);
    Put16(header, static_cast<std::uint32_t>(entry.name.size()));
    Put16(header, 0);
    return header + entry.name;
  };
  const std::string kernel = DeflatedZeros(mebibytes);
  std::vector<Entry> list(entries);
  std::vector<std::string> headers(entries);
  for (std::size_t i = entries; i-- > 0;) {
    list[i].name = "bombe-" + std::to_string(i) + ".txt";
    if (i + 1 == entries) {
      list[i].crc = CrcOfZeros(mebibytes);
      list[i].packed = kernel.size();
      list[i].size = std::uint64_t{mebibytes} << 20;
    } else {
      const std::string& next = headers[i + 1];
      const uLong quoted = crc32(0, reinterpret_cast<const Bytef*>(next.data()), static_cast<uInt>(next.size()));
      list[i].crc = crc32_combine(quoted, list[i + 1].crc, static_cast<z_off_t>(list[i + 1].size));
      list[i].packed = 5 + next.size() + list[i + 1].packed;
      list[i].size = next.size() + list[i + 1].size;
    }
    headers[i] = localHeader(list[i]);
  }
  std::string zip;
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < entries; ++i) {
    offsets.push_back(zip.size());
    zip += headers[i];
    if (i + 1 < entries) {
      // A stored block, not the last, holding the next local header.
      const auto length = static_cast<std::uint32_t>(headers[i + 1].size());
      zip += '\0';
      Put16(zip, length);
      Put16(zip, ~length & 0xffff);
    }
  }
  zip += kernel;
  const std::uint64_t directory = zip.size();
  for (std::size_t i = 0; i < entries; ++i) {
    zip += std::string("PK\x01\x02", 4);
    Put16(zip, 20);
    zip += headers[i].substr(4, 26);  // what the local header says, from the version on
    Put16(zip, 0);                     // no comment
    Put16(zip, 0);                     // disk
    Put16(zip, 0);                     // internal attributes
    Put32(zip, 0);                     // external attributes
    Put32(zip, offsets[i]);
    zip += list[i].name;
  }
  const std::uint64_t directoryBytes = zip.size() - directory;
  zip += std::string("PK\x05\x06", 4);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<std::uint32_t>(entries));
  Put16(zip, static_cast<std::uint32_t>(entries));
  Put32(zip, directoryBytes);
  Put32(zip, directory);
  Put16(zip, 0);
  return zip;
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
    if (const auto* notice = std::get_if<NoticeEvent>(&event)) notices.emplace_back(notice->text);
    if (const auto* batch = std::get_if<FoundEvent>(&event)) {
      for (std::size_t i = 0; i < batch->addresses.Size(); ++i) found.emplace_back(batch->addresses.At(i));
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
      {"nullen.gz", GzippedZeros(10 * 1024), {"mehr als 200-mal so groß", "Zeitlimit", "Speichergrenze"}},
      {"ueberlappend.zip", OverlappingZip(1000, 1024),
       {"beschädigt", "mehr als 200-mal so groß", "Zeitlimit", "Speichergrenze"}},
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
