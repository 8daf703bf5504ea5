// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_set.h"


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

}  // namespace quorvex
