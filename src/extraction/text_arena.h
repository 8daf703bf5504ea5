// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Texts stored one behind the other in large blocks, each with its length in front, and named
// by a pointer to the length. A list of a million addresses held each in a string object of
// its own: two allocations per address, and a lookup chased two pointers to reach the bytes.
// Texts are never freed one by one; the owner copies what it keeps into a fresh arena when
// enough of an arena is no longer used.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex {

class TextArena {
 public:
  TextArena() = default;
  // A moved-from arena is empty: its free room went with the blocks.
  TextArena(TextArena&& other) noexcept { *this = std::move(other); }
  TextArena& operator=(TextArena&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    free_ = std::exchange(other.free_, nullptr);
    left_ = std::exchange(other.left_, 0);
    bytes_ = std::exchange(other.bytes_, 0);
    other.blocks_.clear();
    return *this;
  }
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Where a stored text begins; stays valid until the arena is cleared or destroyed, however
  // many texts are stored after it.
  using Handle = const char*;

  static std::string_view View(Handle text) noexcept {
    std::size_t size = 0;
    std::memcpy(&size, text, sizeof size);
    return std::string_view(text + sizeof size, size);
  }

  // Throws std::bad_alloc; the arena is unchanged then.
  Handle Store(std::string_view text) {
    const std::size_t needed = sizeof(std::size_t) + text.size();
    if (needed > left_) {
      // A text bigger than a quarter block gets a block of its own; the block being filled
      // goes on taking the small ones.
      if (needed > kBlockSize / 4) return StoreAlone(text, needed);
      RoomForOneMoreBlock();
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      free_ = blocks_.back().get();
      left_ = kBlockSize;
    }
    char* const stored = free_;
    Write(stored, text);
    free_ += needed;
    left_ -= needed;
    bytes_ += needed;
    return stored;
  }

  void Clear() noexcept {
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
    bytes_ = 0;
  }

  // Bytes taken by the texts stored so far.
  std::size_t Bytes() const noexcept { return bytes_; }

  static std::size_t BytesFor(std::string_view text) noexcept { return sizeof(std::size_t) + text.size(); }

 private:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  static void Write(char* at, std::string_view text) noexcept {
    const std::size_t size = text.size();
    std::memcpy(at, &size, sizeof size);
    if (size > 0) std::memcpy(at + sizeof size, text.data(), size);
  }

  // So that the push_back after a new block's allocation cannot fail and lose it.
  void RoomForOneMoreBlock() {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.capacity()));
  }

  // The block being filled stays the one free_ points into.
  Handle StoreAlone(std::string_view text, std::size_t needed) {
    RoomForOneMoreBlock();
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(needed));
    char* const stored = blocks_.back().get();
    Write(stored, text);
    bytes_ += needed;
    return stored;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace quorvex
