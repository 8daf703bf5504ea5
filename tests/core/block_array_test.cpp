// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/block_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorvex {
namespace {

constexpr std::size_t kBlock = BlockArray<std::uint32_t>::kBlock;

// MoveBackward does to the blocks what std::move_backward does to one array, whether the
// stretch and its destination lie in one block, cross one seam or several, or overlap.
TEST(BlockArray, MoveBackwardMovesAsOneArrayWould) {
  struct Case {
    std::size_t first, last, destLast;
  };
  const Case cases[] = {
      {0, 0, 5},                                  // nothing
      {10, 20, 25},                               // inside one block, overlapping
      {10, 20, 20},                               // onto itself
      {kBlock - 5, kBlock + 5, kBlock + 9},       // across one seam
      {kBlock - 3, kBlock - 1, 2 * kBlock + 1},   // into the next block but one
      {1, 2 * kBlock + 7, 2 * kBlock + 8},        // across two seams, by one
      {0, kBlock, 3 * kBlock},                    // a whole block, block-aligned
      {7, 2 * kBlock - 7, 3 * kBlock - 1},        // far, with both ends inside blocks
  };
  for (const Case& c : cases) {
    const std::size_t size = 3 * kBlock;
    BlockArray<std::uint32_t> blocks;
    blocks.Reserve(size);
    std::vector<std::uint32_t> flat(size);
    for (std::size_t i = 0; i < size; ++i) {
      blocks.push_back(static_cast<std::uint32_t>(i));
      flat[i] = static_cast<std::uint32_t>(i);
    }
    blocks.MoveBackward(c.first, c.last, c.destLast);
    std::move_backward(flat.begin() + static_cast<std::ptrdiff_t>(c.first),
                       flat.begin() + static_cast<std::ptrdiff_t>(c.last),
                       flat.begin() + static_cast<std::ptrdiff_t>(c.destLast));
    ASSERT_TRUE(std::equal(flat.begin(), flat.end(), blocks.begin()))
        << c.first << ".." << c.last << " -> ..." << c.destLast;
  }
}

}  // namespace
}  // namespace quorvex
