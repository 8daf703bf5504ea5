// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_set.h"

#include <new>
#include <vector>

namespace quorvex {

AddressSet::Stored AddressSet::Insert(std::string_view text) {
  const std::uint64_t hash = TextIndex::HashOf(text);
  if (index_.Contains(text, hash)) return {};
  return Store(text, hash);
}

void AddressSet::Clear() noexcept {
  index_ = TextIndex{};
  texts_.Clear();
  size_ = 0;
}

void AddressSet::KeepOnly(std::span<Stored> kept) {
  TextIndex index;
  index.Reset(kept.size());
  std::size_t keptBytes = 0;
  for (const Stored& stored : kept) keptBytes += TextArena::BytesFor(stored.View());

  // Copying is worth it only once the texts no longer kept outweigh the kept ones; without
  // memory for the copy they simply stay.
  if (texts_.Bytes() > 2 * keptBytes + 1024 * 1024) {
    try {
      TextArena fresh;
      std::vector<TextArena::Handle> moved;
      moved.reserve(kept.size());
      for (const Stored& stored : kept) moved.push_back(fresh.Store(stored.View()));
      for (std::size_t i = 0; i < kept.size(); ++i) kept[i].text = moved[i];
      texts_ = std::move(fresh);
    } catch (const std::bad_alloc&) {
    }
  }
  for (const Stored& stored : kept) index.Insert(stored.text, stored.hash);
  index_ = std::move(index);
  size_ = kept.size();
}

}  // namespace quorvex
