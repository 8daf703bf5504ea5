// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Finds a text among texts stored in a TextArena. Open addressing over (hash, pointer) pairs in
// one flat array: a lookup touches one slot and, only when the whole hash matches, the text
// itself, where a node-based set chases a pointer per step. Nothing is ever removed; the owner
// builds the index afresh instead.
//
// Growing moves the texts over a little at a time, so that no insertion holds the
// user-interface thread of a window taking in a big drop for the whole table's move. Until the
// old table is empty, a lookup that misses the new one looks in the old one too.
#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extraction/text_arena.h"

namespace quorvex {

// A table of trivial slots whose memory comes zeroed from the system, where a vector would
// write every slot at once. A big table has its pages mapped writable when it is made: mapped lazily, a lookup's read maps
// the shared zero page and the first write to each page then copies it and interrupts every
// other processor running one of the program's threads to flush its TLB, once per 4 KB.
template <typename Slot>
class ZeroedTable {
 public:
  ZeroedTable() = default;
  explicit ZeroedTable(std::size_t size) : size_(size) {
    if (size == 0) return;
    if (size > SIZE_MAX / sizeof(Slot)) throw std::bad_alloc();
    bytes_ = size * sizeof(Slot);
    if (bytes_ >= kMappedFrom) {
      void* pages = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      if (pages == MAP_FAILED) throw std::bad_alloc();
      slots_ = static_cast<Slot*>(pages);
    } else {
      slots_ = static_cast<Slot*>(std::calloc(size, sizeof(Slot)));
      if (slots_ == nullptr) throw std::bad_alloc();
    }
  }
  ZeroedTable(ZeroedTable&& other) noexcept
      : slots_(std::exchange(other.slots_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        bytes_(std::exchange(other.bytes_, 0)) {}
  ZeroedTable& operator=(ZeroedTable&& other) noexcept {
    if (this != &other) {
      Release();
      slots_ = std::exchange(other.slots_, nullptr);
      size_ = std::exchange(other.size_, 0);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  ZeroedTable(const ZeroedTable&) = delete;
  ZeroedTable& operator=(const ZeroedTable&) = delete;
  ~ZeroedTable() { Release(); }

  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }
  Slot& operator[](std::size_t i) noexcept { return slots_[i]; }
  const Slot& operator[](std::size_t i) const noexcept { return slots_[i]; }

 private:
  static constexpr std::size_t kMappedFrom = 1024 * 1024;

  void Release() noexcept {
    if (slots_ == nullptr) return;
    if (bytes_ >= kMappedFrom) {
      ::munmap(slots_, bytes_);
    } else {
      std::free(slots_);
    }
  }

  Slot* slots_ = nullptr;
  std::size_t size_ = 0;
  std::size_t bytes_ = 0;
};

class TextIndex {
 public:
  // Every byte of the text counts, and the low bits, which pick the slot, depend on all of
  // them. Read eight bytes at a time and inlined: the library's string hash, a call that takes
  // its bytes in small steps, was a fifth of the time a list spends on an address it holds
  // already.
  static std::uint64_t HashOf(std::string_view text) noexcept {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint64_t hash = kSeed ^ (size * kOdd[0]);
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    if (size > 16) {
      std::size_t at = 0;
      for (; size - at > 16; at += 16) hash = Mix(Load64(data + at) ^ kOdd[1], Load64(data + at + 8) ^ hash);
      // The last sixteen bytes, some of them mixed in already when the size is no multiple of
      // sixteen.
      first = Load64(data + size - 16);
      second = Load64(data + size - 8);
    } else if (size >= 8) {
      first = Load64(data);
      second = Load64(data + size - 8);
    } else if (size >= 4) {
      first = Load32(data);
      second = Load32(data + size - 4);
    } else if (size > 0) {
      first = static_cast<unsigned char>(data[0]);
      second = (std::uint64_t{static_cast<unsigned char>(data[size / 2])} << 8) |
               static_cast<unsigned char>(data[size - 1]);
    }
    return Mix(Mix(first ^ kOdd[1], second ^ hash) ^ kOdd[2], size ^ kOdd[3]);
  }

  bool Contains(std::string_view text, std::uint64_t hash) const noexcept {
    return Holds(slots_, text, hash) || Holds(old_, text, hash);
  }

  // Starts fetching the slot a lookup of hash begins at, so that a batch of lookups can wait
  // for memory together rather than one after the other.
  void Prefetch(std::uint64_t hash) const noexcept {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    // While growing, a text not found in the new table is looked for in the old one too.
    if (!old_.empty()) __builtin_prefetch(&old_[hash & (old_.size() - 1)]);
  }

  // The second stage after Prefetch: starts fetching the text a lookup of hash will compare
  // with first, once its slot has arrived.
  void PrefetchText(std::uint64_t hash) const noexcept {
    if (slots_.empty()) return;
    const Slot& slot = slots_[hash & (slots_.size() - 1)];
    if (slot.hash == hash) __builtin_prefetch(slot.text);
  }

  // Carries a growth along by lookups as well as by new texts. A list that meets mostly
  // addresses it holds already stores few new ones, and until the old table is empty, every
  // text not yet moved over is looked for in both tables, a second trip to memory each time.
  void MoveAlong(std::size_t lookups) noexcept { MoveSome(lookups * kMovedPerInsert); }

  // Makes room for one more text, so that the Insert after it cannot fail.
  void ReserveOneMore() {
    MoveSome(kMovedPerInsert);
    if ((used_ + 1) * 2 <= slots_.size()) return;
    // The last move is over long before the table fills again (see kMovedPerInsert); finish
    // it anyway rather than keep two old tables.
    MoveSome(old_.size());
    Table bigger(slots_.empty() ? kMinimumSlots : slots_.size() * 2);
    old_ = std::move(slots_);
    slots_ = std::move(bigger);
    moved_ = 0;
  }

  // The text must not be in the index, and must stay where it is while it is indexed.
  void Insert(TextArena::Handle text, std::uint64_t hash) noexcept {
    assert(!Contains(TextArena::View(text), hash));
    Place(Slot{hash, text});
    ++used_;
    assert(used_ * 2 <= slots_.size());  // room was made first
  }

  // Texts in the index.
  std::size_t Count() const noexcept { return used_; }

  // Empties the index and sizes it for the given number of texts.
  void Reset(std::size_t expectedCount) {
    std::size_t size = kMinimumSlots;
    while (size < expectedCount * 2) size *= 2;
    slots_ = Table(size);
    old_ = {};
    moved_ = 0;
    used_ = 0;
  }

 private:
  static constexpr std::uint64_t kSeed = 0x243F6A8885A308D3u;
  static constexpr std::uint64_t kOdd[4] = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu,
                                            0xD6E8FEB86659FD93u};

  static std::uint64_t Load64(const char* at) noexcept {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  static std::uint64_t Load32(const char* at) noexcept {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  // Both halves of the full product, folded: every bit of each factor reaches the low bits.
  __extension__ typedef unsigned __int128 Product;
  static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
    const Product product = static_cast<Product>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }

  struct Slot {
    std::uint64_t hash = 0;
    TextArena::Handle text = nullptr;  // null: free
  };
  static constexpr std::size_t kMinimumSlots = 16;
  // Old slots moved per insertion, and per lookup through MoveAlong. The new table holds twice
  // the old one's slots and grows again at half full, i.e. after as many insertions as the old
  // table has slots halved: by then any number from two up has emptied it. More per insertion
  // keeps the stretch short in which a new text is looked for in both tables
  // (bench/address_list_bench, BM_AddAddressMillion); a batch of 4,096 addresses then moves at
  // most twice 65,536 slots, once for its lookups and once for its new texts.
  static constexpr std::size_t kMovedPerInsert = 16;

  using Table = ZeroedTable<Slot>;

  static bool Holds(const Table& table, std::string_view text, std::uint64_t hash) noexcept {
    if (table.empty()) return false;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask; table[i].text != nullptr; i = (i + 1) & mask) {
      if (table[i].hash == hash && TextArena::View(table[i].text) == text) return true;
    }
    return false;
  }

  void Place(const Slot& slot) noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots_[i].text != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  // Moves up to count slots' worth of the old table into the new one; frees the old table once
  // it is all moved. A moved text stays in the old table too until then, which a lookup does
  // not mind: it finds the text in the new table first.
  void MoveSome(std::size_t count) noexcept {
    if (old_.empty()) return;
    const std::size_t end = std::min(old_.size(), moved_ + count);
    for (; moved_ < end; ++moved_) {
      if (old_[moved_].text != nullptr) Place(old_[moved_]);
    }
    if (moved_ == old_.size()) {
      old_ = {};
      moved_ = 0;
    }
  }

  Table slots_;  // a power of two in size, at most half used; or empty
  Table old_;    // while growing: what is not yet moved over (from moved_ on)
  std::size_t moved_ = 0;
  std::size_t used_ = 0;     // texts in the index, wherever they stand
};

}  // namespace quorvex
