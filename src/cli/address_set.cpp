// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/address_set.h"

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace quorvex::cli {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// The slot an address starts its probe at comes from the key's hash half, so that growing
// needs only the slots, not the texts.
std::size_t HomeOf(std::uint64_t key, std::size_t mask) noexcept { return static_cast<std::size_t>(key >> 32) & mask; }

}  // namespace

AddressSet::AddressSet() : slots_(1024) {}

std::uint64_t AddressSet::HashOf(std::string_view address) noexcept { return std::hash<std::string_view>{}(address); }

std::uint64_t AddressSet::KeyOf(std::uint64_t hash, std::string_view address) noexcept {
  return (hash & 0xffff'ffff'0000'0000u) | static_cast<std::uint32_t>(address.size());
}

bool AddressSet::Insert(std::string_view address) { return InsertHashed(address, HashOf(address)); }

std::uint64_t AddressSet::InsertBatch(std::span<const std::string_view> addresses) {
  if (addresses.size() > kMostInBatch) throw std::length_error("AddressSet: batch too large");
  std::array<std::uint64_t, kMostInBatch> hashes{};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    hashes[i] = HashOf(addresses[i]);
    __builtin_prefetch(&slots_[HomeOf(hashes[i], mask)]);
  }
  // The slots have arrived by now; a slot that looks like a match has its text fetched too.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const Slot& home = slots_[HomeOf(hashes[i], mask)];
    if (home.text != nullptr && home.key == KeyOf(hashes[i], addresses[i])) __builtin_prefetch(home.text);
  }
  std::uint64_t isNew = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (InsertHashed(addresses[i], hashes[i])) isNew |= std::uint64_t{1} << i;
  }
  return isNew;
}

bool AddressSet::InsertHashed(std::string_view address, std::uint64_t hash) {
  if (address.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("AddressSet: address longer than 4 GiB");
  }
  const std::uint64_t key = KeyOf(hash, address);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = HomeOf(key, mask);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.text == nullptr) {
      const std::string_view stored = Store(address);
      inOrder_.push_back(stored);
      slot = Slot{key, stored.data()};
      if (inOrder_.size() * 2 > slots_.size()) Grow();
      return true;
    }
    if (slot.key == key && std::memcmp(slot.text, address.data(), address.size()) == 0) return false;
  }
}

std::string_view AddressSet::Store(std::string_view address) {
  // Never empty, so that a stored text is never a null pointer.
  const std::size_t size = address.size() + 1;
  if (size > blockLeft_) {
    const std::size_t blockSize = std::max(kBlockSize, size);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    blockFree_ = blocks_.back().get();
    blockLeft_ = blockSize;
  }
  char* const text = blockFree_;
  std::memcpy(text, address.data(), address.size());
  text[address.size()] = '\n';
  blockFree_ += size;
  blockLeft_ -= size;
  return {text, address.size()};
}

void AddressSet::Grow() {
  std::vector<Slot> grown(slots_.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.text == nullptr) continue;
    std::size_t at = HomeOf(slot.key, mask);
    while (grown[at].text != nullptr) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_.swap(grown);
}

}  // namespace quorvex::cli
