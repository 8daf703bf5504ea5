// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The addresses a run has found, each once, in order of discovery. The command keeps them
// here rather than in the window's list: a run over a large tree meets millions of
// addresses, and this costs one hash probe and, for a new one, a copy into a shared block.
//
// Once the set outgrows the processor's caches, each probe waits for memory; a batch of
// addresses is therefore looked up in stages (all their slots fetched ahead, then the texts
// they point at, then the comparisons), so that the waits overlap instead of adding up.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvex::cli {

class AddressSet {
 public:
  static constexpr std::size_t kMostInBatch = 64;

  AddressSet();

  // The scanner hands addresses over lower-cased, so equal bytes is the list's "equal,
  // ignoring case". True when the address was new.
  bool Insert(std::string_view address);
  // Insert for each, in order (at most kMostInBatch); bit i of the result is set when
  // addresses[i] was new.
  std::uint64_t InsertBatch(std::span<const std::string_view> addresses);

  std::size_t Size() const noexcept { return inOrder_.size(); }
  // Valid for the life of the set.
  const std::vector<std::string_view>& InOrderOfDiscovery() const noexcept { return inOrder_; }

 private:
  // text is null in a free slot; key holds the hash's upper half and the length.
  struct Slot {
    std::uint64_t key = 0;
    const char* text = nullptr;
  };

  static std::uint64_t HashOf(std::string_view address) noexcept;
  static std::uint64_t KeyOf(std::uint64_t hash, std::string_view address) noexcept;
  bool InsertHashed(std::string_view address, std::uint64_t hash);
  std::string_view Store(std::string_view address);
  void Grow();

  std::vector<Slot> slots_;  // at most half full
  std::vector<std::string_view> inOrder_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* blockFree_ = nullptr;
  std::size_t blockLeft_ = 0;
};

}  // namespace quorvex::cli
