// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/visible_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "util/utf8.h"

namespace quorvex {
namespace {

using namespace std::string_literals;

TEST(VisibleBytes, EscapesWhatCouldBreakOrSteerALine) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"/home/anna/Post/alt.mbox", "/home/anna/Post/alt.mbox"},
      {"Müller – Größe €.txt", "Müller – Größe €.txt"},  // valid UTF-8 stays readable
      {"a\rb\nc\td", "a\\rb\\nc\\td"},
      {"\x1b[2Jweg", "\\x1b[2Jweg"},
      {"nul\0x"s, "nul\\x00x"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"C:\\Post\\n", "C:\\\\Post\\\\n"},  // a backslash before "n" is no line break
      {"M\xfcller", "M\\xfcller"},        // Latin-1, not UTF-8
      {"\xff\xfe", "\\xff\\xfe"},
      {"ende\xc3", "ende\\xc3"},          // a sequence cut off at the end
      {"\xc0\xaf", "\\xc0\\xaf"},         // overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\x80x", "\\x80x"},                // a lone continuation byte
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},   // U+009B, the one-character CSI of some terminals
      {"\xc2\xa0", "\xc2\xa0"},           // U+00A0 is printable
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleBytes(c.bytes), c.shown) << ::testing::PrintToString(c.bytes);
}

// The escapes as the documentation describes them, read back; nullopt for text that no
// escaping could have written.
std::optional<std::string> ReadBack(std::string_view shown) {
  std::string bytes;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] != '\\') {
      bytes.push_back(shown[at]);
      continue;
    }
    if (++at == shown.size()) return std::nullopt;
    switch (shown[at]) {
      case '\\': bytes.push_back('\\'); break;
      case 'r': bytes.push_back('\r'); break;
      case 'n': bytes.push_back('\n'); break;
      case 't': bytes.push_back('\t'); break;
      case 'x': {
        const std::string hex(shown.substr(at + 1, 2));
        if (hex.size() != 2 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
        bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
        at += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return bytes;
}

// Whatever the bytes, the result is one line of valid UTF-8 without control characters, and
// reading its escapes back gives the bytes again.
TEST(VisibleBytes, AnyBytesComeBackFromTheirEscapesAndStayOneCleanLine) {
  std::mt19937 random(20240611);
  // Mostly bytes that matter here: controls, backslashes, x, hex digits and UTF-8 pieces.
  const std::string alphabet = "\r\n\t\x1b\\\x7f\x00x1b\xc3\xa4\xc2\x9b\xe2\x82\xac\xf0\x9f\x98\x80\xff\x80 a"s;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) bytes.push_back(alphabet[random() % alphabet.size()]);
    const std::string shown = VisibleBytes(bytes);
    ASSERT_EQ(ReadBack(shown), bytes) << ::testing::PrintToString(bytes) << " shown as " << shown;
    for (std::size_t at = 0; at < shown.size();) {
      const utf8::Decoded decoded = utf8::DecodeAt(shown, at);
      ASSERT_TRUE(decoded.valid) << shown;
      ASSERT_FALSE(decoded.codePoint < 0x20 || (decoded.codePoint >= 0x7f && decoded.codePoint <= 0x9f)) << shown;
      at += decoded.length;
    }
  }
}

}  // namespace
}  // namespace quorvex
