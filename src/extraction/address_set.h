// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The addresses a list holds, each once: the one duplicate test of the program, for the
// window's list and the command alike.
//
// Texts live in an arena (texts_) and are found through an open-addressing index (index_);
// a stored text stays where it is, so a row may keep its handle. A list of many addresses
// outgrows the processor's caches and every lookup waits for memory, so a batch is looked up
// in stages: the slots of a few texts fetched ahead, then the texts those slots point at, then
// the comparisons, which find both at hand and overlap their waits instead of adding them up.
//
// Texts are compared byte for byte: callers hand in lower-case addresses, so equal bytes is
// the list's "equal, ignoring case".
#include <array>
#include <cassert>
#include <new>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "extraction/text_arena.h"
#include "extraction/text_index.h"

namespace quorvex {

class AddressSet {
 public:
  // A row of the list holds one of these: the handle alone, so that a row stays two words
  // and merging rows into a sorted list moves as few bytes as it can.
  struct Stored {
    TextArena::Handle text = nullptr;
    std::string_view View() const noexcept { return TextArena::View(text); }
  };

  // Texts looked up together in InsertEach.
  static constexpr std::size_t kStage = 64;

  std::size_t Size() const noexcept { return size_; }
  bool Contains(std::string_view text) const noexcept { return Contains(text, TextIndex::HashOf(text)); }
  // hash: TextIndex::HashOf(text), where the caller has it already.
  bool Contains(std::string_view text, std::uint64_t hash) const noexcept { return index_.Contains(text, hash); }

  // Looks up count texts, textAt(i) for i in 0..count-1, in order, and stores each new one
  // (what textAt(i) gives must stay valid while the next kStage - 1 texts are fetched);
  // onNew(i, stored) is told of every new one, in order, and must not throw. A text that
  // stands twice in the batch is new only the first time. Throws std::bad_alloc; the texts
  // stored until then stay stored (and were told of).
  template <typename TextAt, typename OnNew>
  void InsertEach(std::size_t count, TextAt&& textAt, OnNew&& onNew) {
    InsertEach(count, textAt, [](std::size_t, std::string_view, std::uint64_t) { return true; }, onNew);
  }
  // The same, where admit(i, text, hash) is asked of every text not held yet (with its hash)
  // before it is stored; a text it turns away is neither stored nor told of. admit may throw
  // std::bad_alloc.
  template <typename TextAt, typename Admit, typename OnNew>
  void InsertEach(std::size_t count, TextAt&& textAt, Admit&& admit, OnNew&& onNew) {
    // Each text is fetched once: textAt may have to lower-case a copy of it.
    std::array<std::string_view, kStage> texts{};
    std::array<std::uint64_t, kStage> hashes{};
    for (std::size_t first = 0; first < count; first += kStage) {
      const std::size_t stage = count - first < kStage ? count - first : kStage;
      index_.MoveAlong(stage);
      for (std::size_t i = 0; i < stage; ++i) {
        texts[i] = textAt(first + i);
        hashes[i] = TextIndex::HashOf(texts[i]);
        index_.Prefetch(hashes[i]);
      }
      for (std::size_t i = 0; i < stage; ++i) index_.PrefetchText(hashes[i]);
      for (std::size_t i = 0; i < stage; ++i) {
        if (index_.Contains(texts[i], hashes[i])) continue;
        if (!admit(first + i, texts[i], hashes[i])) continue;
        onNew(first + i, Store(texts[i], hashes[i]));
      }
    }
  }

  // Ends a growth of the index that is still being carried along, so that no lookup has to
  // look in two tables (a set that is only looked up in never carries it on).
  void Settle() noexcept { index_.MoveAlong(size_ + 1); }

  // Stores one text unless it is there already; the stored text, or a null one.
  Stored Insert(std::string_view text);
  // hash: TextIndex::HashOf(text).
  Stored Insert(std::string_view text, std::uint64_t hash) {
    if (index_.Contains(text, hash)) return {};
    return Store(text, hash);
  }

  void Clear() noexcept;

  // Keeps exactly the texts of the given rows (row.*text), all of them stored here (a list
  // after deleting rows): the index is built anew, and once most of the arena holds texts no
  // longer kept, the kept ones move to a fresh arena and the rows' handles are updated in
  // place. Throws std::bad_alloc and then leaves the set as it was.
  template <typename Rows, typename Row>
  void KeepOnly(Rows& kept, Stored Row::*text) {
    TextIndex index;
    index.Reset(kept.size());
    // The kept texts lie all over the arena, every one a trip to memory: each is read once,
    // for its hash and its size, with the texts a few rows ahead already on their way.
    std::vector<std::uint64_t> hashes(kept.size());
    std::size_t keptBytes = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i + kReadAhead < kept.size()) __builtin_prefetch((kept[i + kReadAhead].*text).text);
      const std::string_view view = (kept[i].*text).View();
      hashes[i] = TextIndex::HashOf(view);
      keptBytes += TextArena::BytesFor(view);
    }
    // Copying is worth it only once the texts no longer kept outweigh the kept ones; without
    // memory for the copy they simply stay.
    if (texts_.Bytes() > 2 * keptBytes + 1024 * 1024) {
      try {
        TextArena fresh;
        std::vector<TextArena::Handle> moved;
        moved.reserve(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) moved.push_back(fresh.Store((kept[i].*text).View()));
        for (std::size_t i = 0; i < kept.size(); ++i) (kept[i].*text).text = moved[i];
        texts_ = std::move(fresh);
      } catch (const std::bad_alloc&) {
      }
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i + kReadAhead < kept.size()) index.Prefetch(hashes[i + kReadAhead]);
      index.Insert((kept[i].*text).text, hashes[i]);
    }
    index_ = std::move(index);
    size_ = kept.size();
    assert(index_.Count() == size_);
  }

 private:
  // Rows ahead whose text (or slot) KeepOnly fetches while it handles the current one.
  static constexpr std::size_t kReadAhead = 8;

  // Everything that can fail comes before the index learns of the text.
  Stored Store(std::string_view text, std::uint64_t hash) {
    index_.ReserveOneMore();
    const Stored stored{texts_.Store(text)};
    index_.Insert(stored.text, hash);
    ++size_;
    assert(index_.Count() == size_);
    return stored;
  }

  TextArena texts_;
  TextIndex index_;
  std::size_t size_ = 0;
};

}  // namespace quorvex
