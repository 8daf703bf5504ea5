// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Files made to hurt: bombs that decompress to far more than memory, nested bombs. Each must
// end quickly, within bounded memory, with the notice that says why it ended.
#include <archive.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "deep/deep_search.h"
#include "extraction/scanner.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using testing::Compress;
using testing::GeneratedSource;
using testing::MakeZip;
using testing::RecordingSink;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Peak resident memory of this process so far, from the kernel's count.
std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// A gzip file of `copies` members, each the same compressed block of zeros: gzip readers
// join them into one stream. Made as it is read, never held.
GeneratedSource RepeatedGzip(const std::string& member, std::uint64_t copies) {
  std::uint64_t offset = 0;
  const std::uint64_t total = member.size() * copies;
  return GeneratedSource([&member, offset, total](char* into, std::size_t room) mutable {
    std::size_t given = 0;
    while (given < room && offset < total) {
      const std::size_t at = offset % member.size();
      const std::size_t n = std::min(room - given, member.size() - at);
      std::memcpy(into + given, member.data() + at, n);
      given += n;
      offset += n;
    }
    return given;
  });
}

// Records only what a huge text needs: its bytes counted, the addresses in it noted (the real
// scanner over each window, which is enough for addresses that stand well inside one).
class CountingSink : public TextSink, private AddressSink {
 public:
  void BeginText(std::span<const std::string>) override {}
  bool Text(std::string_view window) override {
    bytes += window.size();
    ScanText(window, *this);
    return true;
  }
  void EndText() override {}
  void Report(const Notice& notice) override { notices.push_back(notice.kind); }
  std::uint64_t bytes = 0;
  std::set<std::string> addresses;
  std::vector<NoticeKind> notices;

 private:
  bool Take(std::string_view address) override {
    addresses.emplace(address);
    return true;
  }
};

const std::string& GzipOfZeros() {
  static const std::string member = Compress(ARCHIVE_FILTER_GZIP, std::string(std::size_t{64} << 20, '\0'));
  return member;
}

TEST(HostileFiles, AGzipOf64GibOfZerosEndsAtTheRatioLimit) {
  GeneratedSource source = RepeatedGzip(GzipOfZeros(), 1024);  // 64 GiB decompressed
  RecordingSink sink;
  sink.keepText = false;
  EXPECT_EQ(Decode(Format::Compressed, source, sink, Limits{}), 0);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::RatioLimit, {})) << sink.Describe();
  EXPECT_LT(sink.bytes, std::uint64_t{256} << 20);
  EXPECT_LT(source.given, std::uint64_t{8} << 20) << "read far more of the bomb than needed";
  EXPECT_LT(PeakResidentBytes(), kGiB);
}

// A message too big to be held: its first 256 MiB are decoded, the rest is scanned as it
// stands, and the notice says so rather than that it was not opened.
TEST(HostileFiles, AMailBiggerThanWhatIsHeldIsDecodedThatFarAndScannedOn) {
  const std::string head = "From: absender@firma.de\nSubject: gross\nContent-Type: text/plain\n\nvorne@firma.de\n";
  const std::string line = std::string(1023, 'x') + "\n";
  const std::string tail = "\nhinten@firma.de\n";
  const std::uint64_t bodyLines = (kHeldBytesLimit >> 10) + 1024;  // 1 MiB past what is held
  std::uint64_t offset = 0;
  const std::uint64_t total = head.size() + bodyLines * line.size() + tail.size();
  GeneratedSource source([&](char* into, std::size_t room) {
    std::size_t given = 0;
    while (given < room && offset < total) {
      std::string_view piece;
      std::uint64_t at = offset;
      if (at < head.size()) {
        piece = std::string_view(head).substr(at);
      } else if ((at -= head.size()) < bodyLines * line.size()) {
        piece = std::string_view(line).substr(at % line.size());
      } else {
        piece = std::string_view(tail).substr(at - bodyLines * line.size());
      }
      const std::size_t n = std::min(room - given, piece.size());
      std::memcpy(into + given, piece.data(), n);
      given += n;
      offset += n;
    }
    return given;
  });
  CountingSink sink;
  EXPECT_EQ(Decode(Format::Mail, source, sink, Limits{}), 0);
  EXPECT_EQ(sink.notices, std::vector<NoticeKind>{NoticeKind::HeldBytesPart});
  EXPECT_EQ(sink.addresses, (std::set<std::string>{"absender@firma.de", "vorne@firma.de", "hinten@firma.de"}));
  EXPECT_GE(sink.bytes, bodyLines * line.size());
}

TEST(HostileFiles, WithoutARatioLimitTheDecodedBytesLimitEndsIt) {
  GeneratedSource source = RepeatedGzip(GzipOfZeros(), 1024);
  RecordingSink sink;
  sink.keepText = false;
  Limits limits;
  limits.compressionRatio = UINT64_MAX;
  limits.decodedBytesPerFile = std::uint64_t{512} << 20;
  EXPECT_EQ(Decode(Format::Compressed, source, sink, limits), 0);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::DecodedBytesLimit, {})) << sink.Describe();
  EXPECT_EQ(sink.bytes, limits.decodedBytesPerFile);
  EXPECT_LT(PeakResidentBytes(), kGiB);
}

// Zips of zips of 64 MiB of zeros: 256 leaves, 16 GiB in all, in a file of 16 MB.
TEST(HostileFiles, ANestedZipBombEndsAtTheLimits) {
  std::string level = MakeZip({{"nullen.txt", std::string(std::size_t{64} << 20, '\0')}});
  for (int depth = 0; depth < 2; ++depth) {
    std::vector<testing::Member> copies;
    for (int i = 0; i < 16; ++i) copies.push_back({"kopie" + std::to_string(i) + ".zip", level});
    level = MakeZip(copies);
  }
  testing::MemorySource source(level);
  RecordingSink sink;
  sink.keepText = false;
  Limits limits;
  limits.secondsPerFile = 600;  // two gigabytes of text take longer than a file's usual time
  EXPECT_EQ(Decode(Format::Archive, source, sink, limits), 0);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::RatioLimit)) << "no member was judged a bomb";
  EXPECT_TRUE(sink.HasNotice(NoticeKind::DecodedBytesLimit)) << "the file's decoding did not end at its limit";
  EXPECT_LE(sink.bytes, Limits{}.decodedBytesPerFile);
  EXPECT_LT(PeakResidentBytes(), kGiB);
}

// A tar.gz whose first member is a bomb: passing over it would decompress it all.
TEST(HostileFiles, ABombInsideATarGzDoesNotCostItsWholeSize) {
  // A tar header announcing 64 GiB of zeros, then the zeros, all inside one gzip stream that
  // is made from repeated blocks of zeros after the header.
  std::string header(512, '\0');
  std::memcpy(header.data(), "bombe.txt", 9);
  std::memcpy(header.data() + 100, "0000644", 7);
  std::memcpy(header.data() + 108, "0000000", 7);
  std::memcpy(header.data() + 116, "0000000", 7);
  std::memcpy(header.data() + 124, "1000000000000", 12);  // octal: 64 GiB
  header[135] = ' ';
  std::memcpy(header.data() + 136, "00000000000", 11);
  header[156] = '0';
  std::memcpy(header.data() + 257, "ustar", 5);
  std::memcpy(header.data() + 263, "00", 2);
  std::memset(header.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  header[155] = ' ';
  const std::string first = Compress(ARCHIVE_FILTER_GZIP, header);
  const std::string& zeros = GzipOfZeros();
  std::uint64_t offset = 0;
  const std::uint64_t total = first.size() + zeros.size() * 1024;
  GeneratedSource source([&](char* into, std::size_t room) {
    std::size_t given = 0;
    while (given < room && offset < total) {
      std::size_t n;
      if (offset < first.size()) {
        n = std::min(room - given, static_cast<std::size_t>(first.size() - offset));
        std::memcpy(into + given, first.data() + offset, n);
      } else {
        const std::size_t at = (offset - first.size()) % zeros.size();
        n = std::min(room - given, zeros.size() - at);
        std::memcpy(into + given, zeros.data() + at, n);
      }
      given += n;
      offset += n;
    }
    return given;
  });
  RecordingSink sink;
  sink.keepText = false;
  EXPECT_EQ(Decode(Format::Compressed, source, sink, Limits{}), 0);
  EXPECT_TRUE(sink.HasNotice(NoticeKind::RatioLimit)) << sink.Describe();
  EXPECT_LT(source.given, std::uint64_t{16} << 20) << "passed over the bomb by decompressing it";
}

}  // namespace
}  // namespace quorvex::deep
