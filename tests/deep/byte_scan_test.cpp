// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The block-wise searches against a byte-by-byte reading of their contracts, around the seams
// of their 16- and 32-byte blocks, at every starting place and with the text cut out of a
// longer buffer whose next byte would complete a match.
#include "deep/byte_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::deep {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::size_t ReferenceStartByBytes(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != '&' && text[i] != '%') continue;
    if (i + 1 == text.size()) return i;
    const char next = text[i + 1];
    if (text[i] == '&' ? (next == '#' || Letter(next)) : HexDigit(next)) return i;
  }
  return npos;
}

std::size_t AtBeforeZeroByBytes(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i + 1 < text.size(); ++i) {
    if (text[i] == '@' && text[i + 1] == '\0') return i;
  }
  return npos;
}

std::size_t PlainWorkByBytes(std::string_view text) {
  const std::size_t reference = ReferenceStartByBytes(text, 0);
  const std::size_t atZero = AtBeforeZeroByBytes(text, 0);
  return reference < atZero ? reference : atZero;
}

// froms: the starting places to try; empty for every one.
void ExpectAllAgree(std::string_view text, const std::string& label, std::vector<std::size_t> froms = {}) {
  if (froms.empty()) {
    for (std::size_t from = 0; from <= text.size(); ++from) froms.push_back(from);
  }
  for (const std::size_t from : froms) {
    ASSERT_EQ(FindReferenceStart(text, from), ReferenceStartByBytes(text, from)) << label << ", from " << from;
    ASSERT_EQ(FindAtBeforeZero(text, from), AtBeforeZeroByBytes(text, from)) << label << ", from " << from;
  }
  ASSERT_EQ(FindPlainWork(text), PlainWorkByBytes(text)) << label;
}

// Two bytes that start (or do not start) the work, put at every place of texts of every length
// up to a little past two 32-byte blocks, in a filler that holds near misses itself.
TEST(ByteScan, EachPairAtEveryPlaceOfEveryLengthIsFoundWhereTheBytesSayAndNowhereElse) {
  const std::vector<std::string> pairs = {
      "&#", "&a", "&Z", "%0", "%9", "%f", "%F", "@" + std::string(1, '\0'),  // matches
      "&-", "&@", "%g", "%G", "% ", "@a", "@@", "&" + std::string(1, '\0'),  // near misses
      std::string("&\x80"), std::string("%\xc3"), std::string("\xc3\xa4"),  // bytes beyond ASCII
  };
  const std::vector<std::string> fillers = {std::string("x"), std::string("#0@ "), std::string(1, '\0'),
                                            std::string("\xff")};
  for (const std::string& filler : fillers) {
    for (const std::string& pair : pairs) {
      for (std::size_t size = 1; size <= 70; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
          std::string text;
          while (text.size() < size) text += filler;
          text.resize(size);
          // The pair's second byte falls off the end when the first is the last byte.
          text.replace(at, std::min(pair.size(), size - at), pair.substr(0, size - at));
          // Before the pair (the blocks it lies in), on it, and just past its start.
          ExpectAllAgree(text, "pair at " + std::to_string(at) + " of " + std::to_string(size),
                         {0, at / 2, at, at + 1});
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(ByteScan, RandomTextsDenseWithTheSearchedBytesAgreeWithTheByteByByteReading) {
  const std::string alphabet = std::string("&%#@aFg9 ") + std::string(1, '\0') + "\x80\xff";
  std::mt19937 random(20261214);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = random() % 130;
    std::string text(size, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ExpectAllAgree(text, "round " + std::to_string(round));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// What lies past the text's end is not the text: a '&' or '%' as its last byte may begin a
// reference, and an "@" as its last byte has no zero after it, whatever the buffer holds next.
TEST(ByteScan, BytesPastTheEndOfTheTextAreNeverLookedAt) {
  for (std::size_t size = 1; size <= 70; ++size) {
    std::string buffer(size + 1, 'x');
    buffer[size - 1] = '@';
    buffer[size] = '\0';
    const std::string_view atLast(buffer.data(), size);
    EXPECT_EQ(FindAtBeforeZero(atLast, 0), npos) << size;
    EXPECT_EQ(FindPlainWork(atLast), npos) << size;

    buffer[size - 1] = '%';
    buffer[size] = 'z';  // no hex digit: inside a longer text this '%' would start nothing
    const std::string_view percentLast(buffer.data(), size);
    EXPECT_EQ(FindReferenceStart(percentLast, 0), size - 1) << size;
    EXPECT_EQ(FindPlainWork(percentLast), size - 1) << size;
  }
}

}  // namespace
}  // namespace quorvex::deep
