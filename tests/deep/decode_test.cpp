// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The promises of Decode and PlainViews as the reader relies on them: read failures, a sink
// that stops, the decoded-bytes limit, UTF-16 files, several files decoded at once.
#include <archive.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "deep/deep_search.h"
#include "deep_test_support.h"

namespace quorvex::deep {
namespace {

using namespace std::string_literals;
using testing::Base64;
using testing::Compress;
using testing::DecodeBytes;
using testing::MakeDocx;
using testing::MakeZip;
using testing::MemorySource;
using testing::RecordingSink;
using Addresses = std::vector<std::string>;

// A zip of members of 1,000 bytes each that hardly compress, so the zip is as long as they are.
std::string ManyMembers(int count) {
  std::vector<testing::Member> members;
  std::uint32_t state = 1;
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (int k = 0; k < 980; ++k) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char>('0' + (state >> 24) % 10);
    }
    members.push_back({"m" + std::to_string(i) + ".txt", text + " x" + std::to_string(i) + "@firma.de"});
  }
  return MakeZip(members);
}

TEST(Decode, AReadFailureEndsDecodingAndReturnsItsErrno) {
  const std::string zip = ManyMembers(200);
  MemorySource source(zip, 4096, zip.size() / 2, EACCES);
  RecordingSink sink;
  EXPECT_EQ(Decode(Format::Archive, source, sink, Limits{}), EACCES);
  EXPECT_FALSE(sink.texts.empty()) << "the members before the failure are kept";
  EXPECT_LT(sink.texts.size(), 2 * 200u);  // each member read: its name and its text
  EXPECT_FALSE(sink.HasNotice(NoticeKind::Broken)) << "a read failure is not a broken file\n" << sink.Describe();
}

TEST(Decode, AReadFailureInsideACompressedStreamOrAMailIsReturnedToo) {
  const std::string gz = Compress(ARCHIVE_FILTER_GZIP, std::string(1 << 20, 'x') + " a@b.de");
  MemorySource gzSource(gz, 512, gz.size() / 2, EIO);
  RecordingSink gzSink;
  EXPECT_EQ(Decode(Format::Compressed, gzSource, gzSink, Limits{}), EIO);

  const std::string mail = "From: ab@firma.de\nDate: heute\n\n" + std::string(100000, 'y');
  MemorySource mailSource(mail, 512, 2000, EIO);
  RecordingSink mailSink;
  EXPECT_EQ(Decode(Format::Mail, mailSource, mailSink, Limits{}), EIO);
}

TEST(Decode, ASinkThatStopsEndsTheWholeFileAtOnce) {
  const std::string zip = ManyMembers(200);
  MemorySource source(zip);
  RecordingSink sink(1);
  EXPECT_EQ(Decode(Format::Archive, source, sink, Limits{}), 0);
  EXPECT_EQ(sink.texts.size(), 1u) << sink.Describe();
}

TEST(Decode, TheDecodedBytesLimitCutsTheTextAndEndsTheFile) {
  const std::string zip = ManyMembers(20);
  Limits limits;
  limits.decodedBytesPerFile = 2500;
  const RecordingSink sink = DecodeBytes(zip, limits);
  EXPECT_EQ(sink.bytes, 2500u);
  EXPECT_EQ(sink.texts.size(), 6u) << sink.Describe();  // three members: each its name and its text
  EXPECT_TRUE(sink.HasNotice(NoticeKind::DecodedBytesLimit, {"m2.txt"})) << sink.Describe();
}

TEST(Decode, APlainFileIsLeftToTheReader) {
  MemorySource source("ab@firma.de");
  RecordingSink sink;
  EXPECT_EQ(Decode(Format::Plain, source, sink, Limits{}), 0);
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_EQ(source.Given(), 0u);
}

TEST(Decode, Utf16FilesAreTranscribedWithOrWithoutMark) {
  const auto encode = [](std::string_view text, bool big) {
    std::string out;
    for (char c : text) out += big ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string text = "Kontakt: utf.sechzehn@firma.de\r\n";
  for (const std::string& bytes : {"\xff\xfe"s + encode(text, false), "\xfe\xff"s + encode(text, true),
                                   encode(text, false), encode(text, true)}) {
    ASSERT_EQ(Sniff(bytes), Format::Utf16);
    const RecordingSink sink = DecodeBytes(bytes);
    EXPECT_EQ(sink.AddressesAt({}), Addresses{"utf.sechzehn@firma.de"}) << sink.Describe();
  }
}

// Several workers decode different files at once; each gets what it gets alone.
TEST(Decode, SeveralFilesAtOnceOnSeveralThreads) {
  const std::string pdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj "
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj "
      "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj "
      "5 0 obj<</Length 41>>stream\nBT /F1 12 Tf 72 720 Td (pdf@firma.de) Tj ET\nendstream endobj\n"
      "trailer<</Root 1 0 R>>\n%%EOF\n";
  const std::vector<std::string> files = {
      "From: mail@firma.de\nDate: heute\nContent-Transfer-Encoding: base64\n\n" + Base64("text: teil@firma.de"),
      pdf,
      MakeZip({{"a.txt", "zip@firma.de"}, {"b.docx", MakeDocx("<w:p><w:r><w:t>docx@firma.de</w:t></w:r></w:p>")}}),
      Compress(ARCHIVE_FILTER_XZ, "xz@firma.de"),
  };
  std::vector<Addresses> alone;
  for (const std::string& file : files) {
    alone.push_back(DecodeBytes(file).Addresses());
    ASSERT_FALSE(alone.back().empty());
  }
  std::vector<std::thread> workers;
  std::vector<int> mismatches(4, 0);
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&, worker] {
      for (int round = 0; round < 25; ++round) {
        const std::size_t which = static_cast<std::size_t>(worker + round) % files.size();
        RecordingSink sink;
        MemorySource source(files[which]);
        Decode(Sniff(files[which]), source, sink, Limits{});
        if (sink.Addresses() != alone[which]) ++mismatches[static_cast<std::size_t>(worker)];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(PlainViews, AnOrdinaryWindowPassesAsTheSameView) {
  RecordingSink runs;
  std::vector<std::string_view> passed;
  PlainViews views([&passed](std::string_view window) {
    passed.push_back(window);
    return true;
  }, runs);
  const std::string window = "From: ab@firma.de\nKein Verweis, keine Nullbytes.";
  EXPECT_TRUE(views.Feed(window));
  EXPECT_TRUE(views.Finish());
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].data(), window.data());
  EXPECT_EQ(passed[0].size(), window.size());
  EXPECT_TRUE(runs.texts.empty());
}

TEST(PlainViews, ReferencesAreDecodedAndRunsHandedOnApart) {
  RecordingSink runs;
  std::string main;
  PlainViews views([&main](std::string_view window) {
    main.append(window);
    return true;
  }, runs);
  std::string binary = "\x01\x02html: ab&#"s;
  const std::string rest = "64;firma.de %40 \x07"s;
  std::string run;
  for (char c : "Run@Firma.de"s) run += {c, '\0'};
  views.Feed(binary);
  views.Feed(rest + run.substr(0, 5));
  views.Feed(run.substr(5) + "\x09"s);
  views.Finish();
  EXPECT_EQ(main, "\x01\x02html: ab@firma.de @ \x07"s + run + "\x09"s);
  ASSERT_EQ(runs.texts.size(), 1u) << runs.Describe();
  EXPECT_EQ(runs.texts[0].text, "Run@Firma.de");
  EXPECT_TRUE(runs.texts[0].chain.empty());
}

TEST(PlainViews, AStopFromMainOrFromTheRunsEndsFeeding) {
  RecordingSink runs;
  PlainViews refusing([](std::string_view) { return false; }, runs);
  EXPECT_FALSE(refusing.Feed("x"));
  EXPECT_FALSE(refusing.Feed("y"));
  EXPECT_FALSE(refusing.Finish());

  RecordingSink stoppingRuns(1);
  PlainViews views([](std::string_view) { return true; }, stoppingRuns);
  std::string run;
  for (char c : "ab@firma.de"s) run += {c, '\0'};
  EXPECT_FALSE(views.Feed(run + "\x01"s));
}

}  // namespace
}  // namespace quorvex::deep
