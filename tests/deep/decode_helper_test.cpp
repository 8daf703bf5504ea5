// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The decoding helper: walled in, and when it crashes, spins or runs out of memory on a file,
// that file ends with one notice, what was found in it before is kept, a mail's raw bytes are
// scanned instead, and the files after it are decoded by a new helper.
#include <archive.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "deep/decode_helper.h"
#include "deep_test_support.h"
#include "extraction/intake.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using deep::Format;
using deep::NoticeKind;
using deep::guard::Fault;
using deep::testing::Compress;
using deep::testing::SourceHost;
using deep::testing::RecordingSink;

// Every test leaves the helpers as it found them.
class DecodeHelper : public ::testing::Test {
 protected:
  void TearDown() override { deep::SetHelperFaultForTests(Fault::None, {}); }
};

TEST_F(DecodeHelper, OpeningFilesSocketsProgramsAndProcessesIsRefused) {
  deep::SetHelperFaultForTests(Fault::TrySandbox, "PROBE");
  const RecordingSink sink = deep::testing::DecodeBytesAs(Format::Compressed, "PROBE");
  ASSERT_EQ(sink.texts.size(), 1u) << sink.Describe();
  const std::string refused = std::to_string(EPERM);
  EXPECT_EQ(sink.texts[0].text, "open=" + refused + " socket=" + refused + " execve=" + refused + " fork=" + refused);
}

// The time counts while the program waits for the helper, not while the program's own side
// takes its time with what came.
class SlowSink : public RecordingSink {
 public:
  bool Text(std::string_view window) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return RecordingSink::Text(window);
  }
};

TEST_F(DecodeHelper, ASlowReaderDoesNotUseUpTheHelpersTime) {
  deep::Limits limits;
  limits.secondsPerFile = 1;
  const std::string gz = Compress(ARCHIVE_FILTER_GZIP, "erst@beispiel.de");
  SlowSink sink;
  deep::testing::MemorySource source(gz);
  EXPECT_EQ(deep::Decode(Format::Compressed, source, sink, limits), 0);
  EXPECT_FALSE(sink.HasNotice(NoticeKind::TimeLimit)) << sink.Describe();
  EXPECT_EQ(sink.Addresses(), std::vector<std::string>{"erst@beispiel.de"});
}

// An intake that ends does not wait for a helper that spins: the file's decoding ends at once,
// without a notice, and its open text is closed.
class StoppingSink : public RecordingSink {
 public:
  void EndText() override {
    RecordingSink::EndText();
    ended = true;
  }
  bool KeepGoing() override { return !ended; }
  bool ended = false;
};

TEST_F(DecodeHelper, AReaderAskedToStopDoesNotWaitForASpinningHelper) {
  deep::SetHelperFaultForTests(Fault::Spin, "DREHT");
  deep::Limits limits;
  limits.secondsPerFile = 3600;
  StoppingSink sink;
  deep::testing::MemorySource source("DREHT sich@beispiel.de");
  EXPECT_EQ(deep::Decode(Format::Compressed, source, sink, limits), 0);
  EXPECT_TRUE(sink.notices.empty()) << sink.Describe();
  EXPECT_EQ(sink.Addresses(), std::vector<std::string>{"sich@beispiel.de"});
}

struct FaultCase {
  Fault fault;
  std::uint32_t seconds;
  const char* words;
};

// A PDF and a mail whose helper fails in each way, read whole and in windows, with one job and
// with two: the file before and the one after are found, the failing file's decoded text from
// before the failure is kept, the mail's raw bytes are scanned, and one notice says what
// happened.
TEST_F(DecodeHelper, AFailingHelperCostsOnlyItsFileAndSaysWhy) {
  const FaultCase cases[] = {
      {Fault::Crash, 30, "Decoder abgestürzt"},
      {Fault::Spin, 1, "Zeitlimit von 1 s überschritten"},
      {Fault::Balloon, 30, "Speichergrenze überschritten (268,4 MB)"},
  };
  const testing::TempDir temp;
  const std::string marker = "FEHLER";
  const std::string before = temp.WriteFile("1-vorher.gz", Compress(ARCHIVE_FILTER_GZIP, "vorher@beispiel.de"));
  // Sniffed as a PDF and as a mail with an encoded word (a mail without one is scanned as it
  // stands), both beginning with the marker.
  const std::string pdf = temp.WriteFile("2-fehler.pdf", marker + " %PDF-1.4\nroh@pdf.de\n");
  const std::string mail = temp.WriteFile(
      "3-fehler.eml", marker + ": x\r\nFrom: a@b.de\r\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n"
                               "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nroh@mail.de\r\n");
  const std::string after = temp.WriteFile("4-danach.gz", Compress(ARCHIVE_FILTER_GZIP, "danach@beispiel.de"));
  ASSERT_EQ(deep::Sniff(marker + " %PDF-1.4\nroh@pdf.de\n"), Format::Pdf);

  for (const FaultCase& c : cases) {
    for (const std::uint64_t wholeUpTo : {std::uint64_t{1} << 20, std::uint64_t{16}}) {
      for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(std::string(c.words) + ", wholeUpTo " + std::to_string(wholeUpTo) + ", jobs " +
                     std::to_string(jobs));
        deep::SetHelperFaultForTests(c.fault, marker);
        IntakeSettings settings;
        settings.jobs = jobs;
        settings.reading.deep = true;
        settings.reading.wholeUpTo = wholeUpTo;
        settings.reading.deepLimits.secondsPerFile = c.seconds;
        settings.reading.deepLimits.helperMemoryBytes = std::uint64_t{256} << 20;
        SourceHost host;
        Intake intake(settings);
        ASSERT_EQ(intake.TakeIn({before, pdf, mail, after}, host), IntakeOutcome::Completed);
        EXPECT_TRUE(host.Holds("vorher@beispiel.de | " + before + " | "));
        EXPECT_TRUE(host.Holds("danach@beispiel.de | " + after + " | "));
        EXPECT_TRUE(host.Holds("roh@pdf.de | " + pdf + " | vor dem Fehler"));
        EXPECT_TRUE(host.Holds("roh@pdf.de | " + pdf + " | "));
        EXPECT_TRUE(host.Holds("roh@mail.de | " + mail + " | vor dem Fehler"));
        EXPECT_TRUE(host.Holds("roh@mail.de | " + mail + " | ")) << "the mail's raw bytes were not scanned";
        const std::string notices = ::testing::PrintToString(host.notices);
        EXPECT_EQ(host.NoticesAbout(pdf, c.words), 1u) << notices;
        EXPECT_EQ(host.NoticesAbout(mail, c.words), 1u) << notices;
        EXPECT_EQ(host.notices.size(), 2u) << notices;
      }
    }
  }
}

}  // namespace
}  // namespace quorvex
