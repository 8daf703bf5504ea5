// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex::cli {
namespace {

using namespace std::string_literals;

TEST(SplitPathList, NulSeparatedWhenTheTextHoldsANulElseLines) {
  const struct {
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"a.txt\nb dir/c.txt\n", {"a.txt", "b dir/c.txt"}},
      {"a.txt\nlast-without-newline", {"a.txt", "last-without-newline"}},
      {"a.txt\0b.txt\0"s, {"a.txt", "b.txt"}},
      // One NUL anywhere decides: newlines are then part of the names.
      {"zwei\nzeilen.txt\0b.txt"s, {"zwei\nzeilen.txt", "b.txt"}},
      // A CR belongs to the name: on this system it may well be part of one.
      {"a.txt\r\n", {"a.txt\r"}},
      {"\n\na.txt\n\n", {"a.txt"}},
      {"\0\0"s, {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths{"given"};
    SplitPathList(c.text, paths);
    std::vector<std::string> expected{"given"};
    expected.insert(expected.end(), c.paths.begin(), c.paths.end());
    EXPECT_EQ(paths, expected) << ::testing::PrintToString(c.text);
  }
}

// The list arrives in pieces of any size; the paths are the same as from the whole text.
TEST(PathListSplitter, PiecesOfAnySizeGiveWhatTheWholeTextGives) {
  const std::string texts[] = {
      "a.txt\n\nb dir/c.txt\nlast",
      "zwei\nzeilen\n\n.txt\0b.txt\0\0c\0"s,
      "\n\n\0x\0"s,
      "ohne\nnul\n",
  };
  for (const std::string& text : texts) {
    std::vector<std::string> whole;
    SplitPathList(text, whole);
    for (std::size_t size = 1; size <= text.size(); ++size) {
      std::vector<std::string> paths;
      PathListSplitter splitter(paths, 4096);
      for (std::size_t at = 0; at < text.size(); at += size) ASSERT_TRUE(splitter.Feed(std::string_view(text).substr(at, size)));
      ASSERT_TRUE(splitter.Finish());
      EXPECT_EQ(paths, whole) << ::testing::PrintToString(text) << " in pieces of " << size;
    }
  }
}

// A path the system cannot open is refused as soon as it is that long, however it is separated.
TEST(PathListSplitter, AnEntryOfTheLimitOrLongerIsRefused) {
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {std::string(9, 'x') + "\n", true},
      {std::string(10, 'x') + "\n", false},
      {std::string(10, 'x'), false},
      {"kurz\n" + std::string(10, 'x'), false},
      {"vier\nfunf\0"s, true},   // joined: 9 bytes with the line break
      {"vier\nfünf\0"s, false},  // 10: the umlaut takes two
      {"\n\n\n\n\n\n\n\n\n\nx\0"s, false},  // breaks count once a NUL joins the lines
      {std::string(100, '\n') + "x", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    PathListSplitter splitter(paths, 10);
    const bool accepted = splitter.Feed(c.text) && splitter.Finish();
    EXPECT_EQ(accepted, c.accepted) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace quorvex::cli
