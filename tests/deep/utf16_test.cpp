// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deep/utf16_runs.h"
#include "deep/utf16_text.h"
#include "deep_test_support.h"
#include "reference_scanner.h"

namespace quorvex::deep {
namespace {

using quorvex::testing::EscapeBytes;
using namespace std::string_literals;

std::string Le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string Be(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

TEST(DetectUtf16, ByMarkOrByTheZeroBytes) {
  struct Case {
    std::string what;
    std::string head;
    std::optional<Utf16Order> expected;
  };
  const std::vector<Case> cases = {
      {"little-endian mark", "\xff\xfe"s + Le("hallo"), Utf16Order::LittleEndian},
      {"big-endian mark", "\xfe\xff"s + Be("hallo"), Utf16Order::BigEndian},
      {"little-endian without mark", Le("Kontakt: max@firma.de\r\n"), Utf16Order::LittleEndian},
      {"big-endian without mark", Be("Kontakt: max@firma.de\r\n"), Utf16Order::BigEndian},
      {"umlauts are text too", Le("M") + "\xfc\0"s + Le("ller schreibt"), Utf16Order::LittleEndian},
      {"UTF-32 mark is not UTF-16", "\xff\xfe\0\0"s + "h\0\0\0"s, std::nullopt},
      {"plain text", "Kontakt: max@firma.de", std::nullopt},
      {"zeros", std::string(64, '\0'), std::nullopt},
      {"one character", Le("a"), std::nullopt},
      // The bound is nine pairs in ten, wherever the others stand.
      {"nine pairs in ten", "xy"s + Le("abcdefghijklmnopqr") + "zw"s, Utf16Order::LittleEndian},
      {"one pair fewer", "xy"s + Le("abcdefghijklmnopq") + "zwuv"s, std::nullopt},
      {"nine in ten with the zero bytes first", Be("abcdefghijklmnopqr") + "zwxy"s, Utf16Order::BigEndian},
      // Two zero bytes in one pair near the start: more zero bytes than pairs looked at so far.
      {"a pair of two zero bytes", Le("b") + "\0\0"s + Le("YCHK-uh.kL@>mG6<pxyz"), Utf16Order::LittleEndian},
      {"binary with a zero byte now and then", std::string(300, 'q') + "\0"s + std::string(300, 'r') + "\0"s, std::nullopt},
      {"binary with a few text pairs", "\x01\x02\x03\x04"s + Le("ab") + "\x05\x06\x07\x08\x09\x0a"s, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectUtf16(c.head), c.expected) << c.what;
}

std::string TranscribeInWindows(Utf16Order order, std::string_view bytes, std::size_t window) {
  Utf16Transcriber transcriber(order);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += window) out += transcriber.Feed(bytes.substr(i, window));
  return out;
}

TEST(Utf16Transcriber, KeepsAsciiAndTurnsEverythingElseIntoSpaces) {
  const std::string little = "\xff\xfe"s + Le("max") + "\xfc\0"s + Le("@firma.de") + "\x3d\xd8\x00\xde"s + Le("x");
  const std::string big = "\xfe\xff"s + Be("max") + "\0\xfc"s + Be("@firma.de") + "\xd8\x3d\xde\x00"s + Be("x");
  for (std::size_t window : {1u, 2u, 3u, 7u, 1000u}) {
    EXPECT_EQ(TranscribeInWindows(Utf16Order::LittleEndian, little, window), " max @firma.de  x") << window;
    EXPECT_EQ(TranscribeInWindows(Utf16Order::BigEndian, big, window), " max @firma.de  x") << window;
  }
}

std::vector<std::string> FindRuns(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  std::vector<std::string> runs;
  Utf16RunFinder finder([&runs](std::string_view run) {
    runs.emplace_back(run);
    return true;
  });
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    finder.Feed(bytes.substr(from, cut - from));
    from = cut;
  }
  finder.Feed(bytes.substr(from));
  finder.Finish();
  return runs;
}

struct RunCase {
  std::string what;
  std::string bytes;
  std::vector<std::string> runs;
};

const std::vector<RunCase>& RunCases() {
  static const std::vector<RunCase> cases = {
      {"a run inside binary", "\x01\x02\xff"s + Le("Max.Muster@Firma.de") + "\x00\x00\x07"s, {"Max.Muster@Firma.de"}},
      {"a run at the very start and end", Le("ab@cd.de"), {"ab@cd.de"}},
      {"the run ends at a character no address holds", Le("mail: ab@cd.de, more"), {"ab@cd.de"}},
      {"big-endian text is the same run one byte later", "\x05"s + Be("ab@cd.de") + "\x05"s, {"ab@cd.de"}},
      {"two runs", Le("ab@cd.de") + "\x09\x09"s + Le("xy@zz.com"), {"ab@cd.de", "xy@zz.com"}},
      {"too short to hold an address", Le("a@b.d"), {}},
      {"no at sign", Le("abcdefghij"), {}},
      {"8-bit text is no run", "ab@cd.de and more", {}},
      {"the number 64 as a 16-bit integer", "\x40\x00\x40\x00\x01\x00\x40\x00"s, {}},
      {"an odd byte breaks the pairs", Le("abc") + "d" + Le("@cd.de"), {}},
      {"big-endian text ending the file", "\x05"s + Be("ab@cd.de"), {"ab@cd.de"}},
      {"little-endian text before a big-endian-looking zero", "\x05"s + Le("ab@cd.de") + "\x05"s, {"ab@cd.de"}},
  };
  return cases;
}

TEST(Utf16RunFinder, FindsTheRunsAroundAnAtSign) {
  for (const RunCase& c : RunCases()) EXPECT_EQ(FindRuns(c.bytes, {}), c.runs) << c.what;
}

// Runs cut by a window's end, at every place: the "@", its zero byte, the text before it.
TEST(Utf16RunFinder, WindowsCutAnywhereGiveTheSameRuns) {
  for (const RunCase& c : RunCases()) {
    for (std::size_t first = 0; first <= c.bytes.size(); ++first) {
      for (std::size_t second = first; second <= c.bytes.size(); ++second) {
        ASSERT_EQ(FindRuns(c.bytes, {first, second}), c.runs)
            << c.what << " " << EscapeBytes(c.bytes) << " cut at " << first << " and " << second;
      }
    }
  }
}

// An endless run is handed on in pieces and never held whole.
TEST(Utf16RunFinder, AnEndlessRunIsHandedOnInPieces) {
  const std::string chunk = Le(std::string(1 << 16, 'a'));
  std::size_t longest = 0;
  std::size_t count = 0;
  Utf16RunFinder finder([&](std::string_view run) {
    longest = std::max(longest, run.size());
    ++count;
    return true;
  });
  finder.Feed(Le("ab@cd.de"));
  for (int i = 0; i < 64; ++i) finder.Feed(chunk);
  finder.Finish();
  EXPECT_LE(longest, Utf16RunFinder::kMaxRunChars);
  EXPECT_GE(count, 1u);
}

TEST(Utf16RunFinder, AFalseEmitStops) {
  Utf16RunFinder finder([](std::string_view) { return false; });
  EXPECT_FALSE(finder.Feed(Le("ab@cd.de") + "\x01"s));
  EXPECT_FALSE(finder.Feed("more"));
}

}  // namespace
}  // namespace quorvex::deep
