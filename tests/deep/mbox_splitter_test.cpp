// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/mbox_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvex::deep {
namespace {

struct Split {
  std::vector<std::string> separators;
  std::vector<std::string> messages;
};

Split SplitAll(std::string_view mbox, std::size_t piece) {
  MemoryBlocks source(mbox, piece);
  MboxSplitter splitter(source);
  Split split;
  while (splitter.NextMessage()) {
    split.separators.emplace_back(splitter.Separator());
    std::string& message = split.messages.emplace_back();
    for (std::string_view block = splitter.Message().Next(); !block.empty(); block = splitter.Message().Next()) {
      message += block;
    }
  }
  return split;
}

TEST(MboxSeparator, OnlyAFromLineWithADateEndsAMessage) {
  struct Case {
    std::string_view line;
    bool separator;
  };
  const Case cases[] = {
      {"From max@firma.de Mon Jan  1 10:00:00 2024", true},
      {"From max@firma.de Mon Jan  1 10:00:00 2024\n", true},
      {"From max@firma.de Mon Jan  1 10:00:00 2024\r\n", true},
      {"From - Thu Feb 29 09:12:45 2024", true},                     // a mail program's own form
      {"From MAILER-DAEMON Fri Jul  8 12:08 2011", true},            // minutes only
      {"From x@y.de Sat Jan 3 01:05:34 +0100 1996", true},            // a time zone
      {"From  Sun Dec 31 23:59:59 2023", true},                       // no sender
      {"From the desk of Max Mustermann", false},                     // an unescaped body line
      {"From Mon to Fri at 10:00 we are open", false},
      {"From max@firma.de Mon Jan 1 2024", false},                    // no time
      {"From max@firma.de Mon Jan 111 10:00:00 2024", false},
      {"From max@firma.de Mon Jan 1 10:0:00 2024", false},
      {"From: max@firma.de", false},                                  // a header
      {">From max@firma.de Mon Jan  1 10:00:00 2024", false},         // escaped
      {"from max@firma.de Mon Jan  1 10:00:00 2024", false},
      {"From max@firma.de mon jan  1 10:00:00 2024", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMboxSeparator(c.line), c.separator) << c.line;
  const std::string longLine = "From " + std::string(kMaxSeparatorLine, 'x') + " Mon Jan  1 10:00:00 2024";
  EXPECT_FALSE(IsMboxSeparator(longLine));
}

TEST(MboxSplitter, CutsAtSeparatorsOnlyWhereverTheBlocksEnd) {
  const std::string first =
      "From: a@firma.de\nSubject: eins\n\nFrom the desk of Anna: a.body@firma.de\nFrom\nFro\n\n";
  const std::string second = "From: b@firma.de\n\n>From escaped\nFrom b@firma.de tomorrow\n";
  const std::string third = "From: c@firma.de\r\n\r\nohne Zeilenende am Schluss";
  const std::string mbox = "From a@firma.de whatever\n" + first + "From b@firma.de Tue Jan  2 10:00:00 2024\n" +
                           second + "From c@firma.de Wed Jan  3 10:00:00 2024\r\n" + third;
  for (std::size_t piece = 1; piece <= mbox.size(); ++piece) {
    const Split split = SplitAll(mbox, piece);
    ASSERT_EQ(split.messages.size(), 3u) << "piece " << piece;
    EXPECT_EQ(split.separators[0], "From a@firma.de whatever") << piece;
    EXPECT_EQ(split.separators[1], "From b@firma.de Tue Jan  2 10:00:00 2024") << piece;
    EXPECT_EQ(split.separators[2], "From c@firma.de Wed Jan  3 10:00:00 2024") << piece;
    EXPECT_EQ(split.messages[0], first) << piece;
    EXPECT_EQ(split.messages[1], second) << piece;
    EXPECT_EQ(split.messages[2], third) << piece;
  }
}

TEST(MboxSplitter, LongLinesAndUnreadMessagesArePassedOverWhole) {
  // A line far longer than any separator that begins like one, and a separator right after it.
  const std::string body = "From " + std::string(3 * kMaxSeparatorLine, 'y') + "\nFrom x@firma.de\n";
  const std::string mbox = "From a Mon Jan  1 10:00:00 2024\n" + body + "From b Mon Jan  1 11:00:00 2024\nzwei\n";
  for (const std::size_t piece : {std::size_t{7}, kMaxSeparatorLine - 1, kMaxSeparatorLine + 1, mbox.size()}) {
    const Split split = SplitAll(mbox, piece);
    ASSERT_EQ(split.messages.size(), 2u) << piece;
    EXPECT_EQ(split.messages[0], body) << piece;
    EXPECT_EQ(split.messages[1], "zwei\n") << piece;
  }
  // A message that is not read at all is passed over to the next.
  MemoryBlocks source(mbox, 100);
  MboxSplitter splitter(source);
  ASSERT_TRUE(splitter.NextMessage());
  ASSERT_TRUE(splitter.NextMessage());
  EXPECT_EQ(splitter.Message().Next(), "zwei\n");
  EXPECT_FALSE(splitter.NextMessage());
}

TEST(MboxSplitter, AnEmptyMailboxHasNoMessageAndAFinalSeparatorAnEmptyOne) {
  EXPECT_TRUE(SplitAll("", 10).messages.empty());
  const Split split = SplitAll("From a Mon Jan  1 10:00:00 2024\neins\nFrom b Mon Jan  1 11:00:00 2024\n", 10);
  ASSERT_EQ(split.messages.size(), 2u);
  EXPECT_EQ(split.messages[0], "eins\n");
  EXPECT_EQ(split.messages[1], "");
}

}  // namespace
}  // namespace quorvex::deep
