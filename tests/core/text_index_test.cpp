// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The index finds every text it was given and no other, also while it grows: after a growth
// the texts move over to the bigger table a few at a time, and a lookup must find a text
// wherever it stands at that moment.
#include "extraction/text_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "extraction/text_arena.h"

namespace quorvex {
namespace {

std::string TextNumber(std::size_t n) { return "kunde" + std::to_string(n) + "@firma.de"; }

TEST(TextIndex, FindsEveryTextAtEveryStepOfGrowing) {
  TextArena arena;
  TextIndex index;
  constexpr std::size_t kCount = 40000;
  for (std::size_t n = 0; n < kCount; ++n) {
    const std::string text = TextNumber(n);
    ASSERT_FALSE(index.Contains(text, TextIndex::HashOf(text))) << n;
    index.ReserveOneMore();
    index.Insert(arena.Store(text), TextIndex::HashOf(text));
    // Texts from the start, the middle and the end of what is in by now, and one not yet in.
    for (const std::size_t probe : {std::size_t{0}, n / 3, n / 2, n}) {
      const std::string known = TextNumber(probe);
      ASSERT_TRUE(index.Contains(known, TextIndex::HashOf(known))) << probe << " after " << n;
    }
    const std::string next = TextNumber(n + 1);
    ASSERT_FALSE(index.Contains(next, TextIndex::HashOf(next))) << n;
  }
  for (std::size_t n = 0; n < kCount; ++n) {
    const std::string text = TextNumber(n);
    ASSERT_TRUE(index.Contains(text, TextIndex::HashOf(text))) << n;
  }
}

// A list that meets mostly addresses it holds already stores few new ones; its lookups carry
// a growth along, and every text stays found at each step of it.
TEST(TextIndex, FindsEveryTextWhileLookupsCarryTheGrowthAlong) {
  TextArena arena;
  TextIndex index;
  std::size_t count = 0;
  // Up to the first text that makes the table grow, and that one too.
  for (bool grown = false; !grown; ++count) {
    const std::string text = TextNumber(count);
    index.ReserveOneMore();
    index.Insert(arena.Store(text), TextIndex::HashOf(text));
    grown = count > 16 && (count & (count - 1)) == 0;
  }
  for (std::size_t step = 0; step < count; ++step) {
    index.MoveAlong(1);
    for (std::size_t n = 0; n < count; ++n) {
      const std::string known = TextNumber(n);
      ASSERT_TRUE(index.Contains(known, TextIndex::HashOf(known))) << n << " at step " << step;
    }
    const std::string unknown = TextNumber(count + step);
    ASSERT_FALSE(index.Contains(unknown, TextIndex::HashOf(unknown))) << step;
  }
}

// Every byte reaches the low bits, which pick the slot: texts one byte apart, at any place and
// of any length (the hash reads them in pieces of eight and sixteen), hash apart there too.
TEST(TextIndex, EveryByteOfATextChangesTheLowBitsOfItsHash) {
  std::set<std::uint32_t> seen;
  std::size_t texts = 0;
  for (std::size_t size = 0; size <= 70; ++size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(seen.insert(static_cast<std::uint32_t>(TextIndex::HashOf(text))).second) << size;
    ++texts;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char other : {'@', '.', 'Z'}) {
        std::string changed = text;
        changed[at] = other;
        ASSERT_TRUE(seen.insert(static_cast<std::uint32_t>(TextIndex::HashOf(changed))).second)
            << "size " << size << ", byte " << at << " as " << other;
        ++texts;
      }
    }
  }
  EXPECT_EQ(seen.size(), texts);
}

// Equal hashes, different texts: only the text decides.
TEST(TextIndex, SameHashDifferentTextIsNotFound) {
  TextArena arena;
  TextIndex index;
  index.ReserveOneMore();
  index.Insert(arena.Store("a@b.de"), 42);
  EXPECT_TRUE(index.Contains("a@b.de", 42));
  EXPECT_FALSE(index.Contains("c@d.de", 42));
  EXPECT_FALSE(index.Contains("a@b.de", 43));
}

TEST(TextIndex, ResetForgetsEverythingIncludingWhatWasStillMoving) {
  TextArena arena;
  TextIndex index;
  for (std::size_t n = 0; n < 1000; ++n) {
    index.ReserveOneMore();
    index.Insert(arena.Store(TextNumber(n)), TextIndex::HashOf(TextNumber(n)));
  }
  index.Reset(10);
  EXPECT_FALSE(index.Contains(TextNumber(5), TextIndex::HashOf(TextNumber(5))));
  index.Insert(arena.Store(TextNumber(5)), TextIndex::HashOf(TextNumber(5)));
  EXPECT_TRUE(index.Contains(TextNumber(5), TextIndex::HashOf(TextNumber(5))));
}

}  // namespace
}  // namespace quorvex
