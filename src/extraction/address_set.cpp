// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_set.h"


namespace quorvex {

AddressSet::Stored AddressSet::Insert(std::string_view text) {
  return Insert(text, TextIndex::HashOf(text));
}

void AddressSet::Clear() noexcept {
  index_ = TextIndex{};
  texts_.Clear();
  size_ = 0;
}

}  // namespace quorvex
