#pragma once
// Finds a text among texts stored in a TextArena. Open addressing over (hash, pointer) pairs in one
// flat array: a lookup touches one slot and, only when the whole hash matches, the text
// itself. A node-based set chased a pointer per step and took twice as long for a million
// addresses. Nothing is ever removed; the owner builds the index afresh instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/text_arena.h"

namespace quorvex {

class TextIndex {
 public:
  static std::uint64_t HashOf(std::string_view text) noexcept {
    return std::hash<std::string_view>{}(text);
  }

  bool Contains(std::string_view text, std::uint64_t hash) const noexcept {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].text != nullptr; i = (i + 1) & mask) {
      if (slots_[i].hash == hash && TextArena::View(slots_[i].text) == text) return true;
    }
    return false;
  }

  // Starts fetching the slot a lookup of hash begins at, so that a batch of lookups can wait
  // for memory together rather than one after the other.
  void Prefetch(std::uint64_t hash) const noexcept {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The second stage after Prefetch: starts fetching the text a lookup of hash will compare
  // with first, once its slot has arrived.
  void PrefetchText(std::uint64_t hash) const noexcept {
    if (slots_.empty()) return;
    const Slot& slot = slots_[hash & (slots_.size() - 1)];
    if (slot.hash == hash) __builtin_prefetch(slot.text);
  }

  // Makes room for one more text, so that the Insert after it cannot fail.
  void ReserveOneMore() {
    if ((used_ + 1) * 2 > slots_.size()) Grow(slots_.empty() ? kMinimumSlots : slots_.size() * 2);
  }

  // The text must not be in the index, and must stay where it is while it is indexed.
  void Insert(TextArena::Handle text, std::uint64_t hash) noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].text != nullptr) i = (i + 1) & mask;
    slots_[i] = Slot{hash, text};
    ++used_;
  }

  // Empties the index and sizes it for the given number of texts.
  void Reset(std::size_t expectedCount) {
    std::size_t size = kMinimumSlots;
    while (size < expectedCount * 2) size *= 2;
    slots_.assign(size, Slot{});
    used_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    TextArena::Handle text = nullptr;  // null: free
  };
  static constexpr std::size_t kMinimumSlots = 16;

  void Grow(std::size_t newSize) {
    std::vector<Slot> old(newSize);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.text != nullptr) Insert(slot.text, slot.hash);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half used; or empty
  std::size_t used_ = 0;
};

}  // namespace quorvex
