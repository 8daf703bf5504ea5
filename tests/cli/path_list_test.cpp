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

}  // namespace
}  // namespace quorvex::cli
