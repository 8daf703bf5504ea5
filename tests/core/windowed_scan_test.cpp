// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// A text scanned window by window must give exactly what ScanText gives on the whole text,
// wherever the windows happen to be cut.
#include "extraction/windowed_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reference_scanner.h"

namespace quorvex {
namespace {

using testing::EscapeBytes;
using testing::ReferenceScan;

class Collecting : public AddressSink {
 public:
  explicit Collecting(std::size_t acceptAddresses = SIZE_MAX) : accept_(acceptAddresses) {}
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return addresses.size() < accept_;
  }
  std::vector<std::string> addresses;
  bool sawAtSign = false;

 private:
  std::size_t accept_;
};

std::vector<std::string> WholeScan(std::string_view text) {
  Collecting sink;
  ScanText(text, sink);
  return sink.addresses;
}

// Feeds text in windows of the given size; returns what the sink took and whether the scan saw
// an "@".
Collecting ScanInWindows(std::string_view text, std::size_t window) {
  Collecting sink;
  WindowedScan scan(sink);
  for (std::size_t at = 0; at < text.size(); at += window) scan.Feed(text.substr(at, window));
  scan.Finish();
  sink.sawAtSign = scan.SawAtSign();
  return sink;
}

constexpr std::size_t kWindowSizes[] = {1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 64, 1000};

TEST(WindowedScan, TrickyTextsGiveTheWholeTextsAddressesForEveryWindowSize) {
  const std::string texts[] = {
      "anna.schmidt@beispiel-firma.de",
      "  anna.schmidt@beispiel-firma.de.  ",
      // The second "@" ends the domain run and is passed over: only the first address.
      "ab@cd.de@ef.com gh@ij.org",
      "ab@cd.de@@ef.com",
      "@@@@ab@cd.de@@@@",
      "x@y.de ab@@cd.de ab.@.cd.de",
      "Zora@Beispiel.DE,Anna@Firma.com;kein@host bert@werk.de",
      "a-@-b.de ..ab..@..cd.de.. __x_y__@z.info",
      std::string("ab@cd.de\0ef@gh.com\xff" "ij@kl.net", 28),
      "ab@cd.de" + std::string(50, '@') + "ef@gh.com",
      "kein at zeichen hier",
      "",
      "@",
      "ab@",
      "@cd.de",
  };
  for (const std::string& text : texts) {
    const std::vector<std::string> expected = WholeScan(text);
    ASSERT_EQ(expected, ReferenceScan(text, {}).addresses) << EscapeBytes(text);
    for (const std::size_t window : kWindowSizes) {
      const Collecting got = ScanInWindows(text, window);
      EXPECT_EQ(got.addresses, expected) << EscapeBytes(text) << " in windows of " << window;
      EXPECT_EQ(got.sawAtSign, text.find('@') != std::string::npos) << EscapeBytes(text);
    }
  }
}

TEST(WindowedScan, AddressStraddlingTheBoundaryAtEveryOffsetIsFoundWhole) {
  constexpr std::size_t kWindow = 16;
  const std::string address = "Anna.Schmidt_2@mail.Beispiel-Firma.de";
  for (std::size_t lead = 0; lead <= kWindow + address.size(); ++lead) {
    const std::string text = std::string(lead, ' ') + address + " und " + "ab@cd.de";
    const Collecting got = ScanInWindows(text, kWindow);
    EXPECT_EQ(got.addresses, (std::vector<std::string>{"anna.schmidt_2@mail.beispiel-firma.de", "ab@cd.de"}))
        << "address begins at offset " << lead;
  }
}

TEST(WindowedScan, AtSignExactlyAtEitherSideOfTheBoundary) {
  constexpr std::size_t kWindow = 8;
  // "@" as the last byte of a window, and as the first byte of the next one.
  for (const std::string& text : {std::string("xx abcd@efgh.de"), std::string("xxxx abc@defgh.de"),
                                  std::string("1234567ab@cd.de@ef.de")}) {
    EXPECT_EQ(ScanInWindows(text, kWindow).addresses, WholeScan(text)) << text;
  }
  EXPECT_EQ(ScanInWindows("1234 abc@defgh.de", kWindow).addresses, (std::vector<std::string>{"abc@defgh.de"}));
}

// Feeds text in windows of the given size, checking after each one that the carry stayed
// bounded; returns the addresses found.
std::vector<std::string> ScanBounded(std::string_view text, std::size_t window) {
  Collecting sink;
  WindowedScan scan(sink);
  for (std::size_t at = 0; at < text.size(); at += window) {
    scan.Feed(text.substr(at, window));
    EXPECT_LE(scan.Carried(), WindowedScan::kLongestCarry) << "after the window at " << at;
  }
  scan.Finish();
  return sink.addresses;
}

TEST(WindowedScan, EndlessRunsAreCarriedOnlyAsFarAsTheyCanStillBecomeAnAddress) {
  const std::string local64(64, 'l');
  const std::string domain255 = std::string(252, 'd') + ".de";
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Too long to be an address, then the rest is found as ever.
      {"vorne " + std::string(3 << 20, 'a') + "@x.de hinten ab@cd.de", {"ab@cd.de"}},
      {"ab@" + std::string(200000, 'b') + ".de zu@lang.de", {"zu@lang.de"}},
      {std::string(300000, '0') + "ab@cd.de", {}},
      // The parts at their longest are found in the middle of an endless run, at their longest
      // plus one they are not.
      {std::string(100000, '.') + local64 + "@" + domain255 + std::string(100000, '-'),
       {local64 + "@" + domain255}},
      {std::string(100000, '.') + "x" + local64 + "@x.de " + local64 + "@x" + domain255, {}},
      // What is trimmed may be endless; three specials in a row inside a part refuse it.
      {"ab" + std::string(100000, '.') + "@" + std::string(100000, '_') + "cd.de" + std::string(100000, '.'),
       {"ab@cd.de"}},
      {"ab" + std::string(100000, '.') + "cd@ef.de", {}},
      {"ab@cd" + std::string(100000, '.') + "de", {}},
      // A run of "@" is passed over the same way however long it is, and the second "@" after a
      // domain run still ends it.
      {"ab@cd.de" + std::string(300000, '@') + "ef@gh.de", {"ab@cd.de", "ef@gh.de"}},
      {std::string(100000, 'a') + "@xy@ab.de", {}},
      {std::string(100000, 'a') + "@" + std::string(100000, 'b') + "@cd.de", {}},
      {std::string(100000, 'a') + "@@" + "ab@cd.de", {"ab@cd.de"}},
      {"q@" + std::string(100000, 'x') + "@" + std::string(50000, 'y') + "@zz@cd.de ab@cd.de", {"ab@cd.de"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ReferenceScan(c.text, {}).addresses, c.expected) << EscapeBytes(c.text.substr(0, 80));
    for (const std::size_t window : {std::size_t{1000}, std::size_t{4095}, std::size_t{32 * 1024}}) {
      EXPECT_EQ(ScanBounded(c.text, window), c.expected)
          << EscapeBytes(c.text.substr(0, 80)) << " in windows of " << window;
    }
  }
}

// Seeded random texts of long runs (up to well past the carry's bound and the parts' longest),
// "@" and the odd separator, in random windows, against the whole scan and the reference.
TEST(WindowedScan, RandomLongRunsInRandomWindowsMatchTheWholeScanAndTheReference) {
  std::mt19937 random(20261214);
  const auto pick = [&random](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  static constexpr std::string_view kShort[] = {"@", "@", ".", "-", "_", " ", "de", ".de", ".com", "ab@cd.de", "X"};
  static constexpr char kRunBytes[] = {'a', 'Z', '0', '.', '-', '_'};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (std::size_t piece = pick(1, 30); piece > 0; --piece) {
      if (pick(0, 2) == 0) {
        text += kShort[pick(0, std::size(kShort) - 1)];
        continue;
      }
      // A run of one byte or of mixed bytes, of a length around the parts' longest or far past
      // the carry's bound.
      const std::size_t length = pick(0, 1) == 0 ? pick(1, 300) : pick(1, 3 * WindowedScan::kLongestCarry);
      const bool mixed = pick(0, 1) == 0;
      const char single = kRunBytes[pick(0, std::size(kRunBytes) - 1)];
      for (std::size_t i = 0; i < length; ++i) text.push_back(mixed ? kRunBytes[pick(0, std::size(kRunBytes) - 1)] : single);
    }
    const std::vector<std::string> expected = WholeScan(text);
    ASSERT_EQ(expected, ReferenceScan(text, {}).addresses) << "round " << round;
    Collecting sink;
    WindowedScan scan(sink);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t window = pick(1, 10000);
      scan.Feed(std::string_view(text).substr(at, window));
      ASSERT_LE(scan.Carried(), WindowedScan::kLongestCarry);
      at += window;
    }
    scan.Finish();
    ASSERT_EQ(sink.addresses, expected) << "round " << round;
  }
}

TEST(WindowedScan, SinkThatHasEnoughStopsTheScan) {
  // The second address, which straddles the boundary, is the last one the sink takes.
  Collecting sink(2);
  WindowedScan scan(sink);
  EXPECT_TRUE(scan.Feed("ab@cd.de ef@g"));
  EXPECT_FALSE(scan.Feed("h.de ij@kl.de "));
  EXPECT_FALSE(scan.Feed("mn@op.de "));
  EXPECT_FALSE(scan.Finish());
  EXPECT_TRUE(scan.Stopped());
  EXPECT_EQ(sink.addresses, (std::vector<std::string>{"ab@cd.de", "ef@gh.de"}));
}

// Seeded random texts dense in run bytes, "@" and separators, cut into random windows.
TEST(WindowedScan, RandomTextsInRandomWindowsMatchTheWholeScanAndTheReference) {
  static constexpr std::string_view kPieces[] = {
      "@", "@", ".", "-", "_", "a", "b", "Z", "0", "de", "com", "gov", " ", "\n", "+", "\xe4",
      "ab@cd.de", "Xy@A.COM", "@x.de", "..", std::string_view("\0", 1),
  };
  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < pieces; ++i) {
      text += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
    }
    Collecting sink;
    WindowedScan scan(sink);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t window = std::uniform_int_distribution<std::size_t>(1, 12)(random);
      scan.Feed(std::string_view(text).substr(at, window));
      at += window;
    }
    scan.Finish();
    EXPECT_EQ(sink.addresses, WholeScan(text)) << EscapeBytes(text);
    EXPECT_EQ(sink.addresses, ReferenceScan(text, {}).addresses) << EscapeBytes(text);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace quorvex
