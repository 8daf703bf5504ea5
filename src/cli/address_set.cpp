#include "cli/address_set.h"

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace quorvex::cli {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::uint64_t kIndexMask = 0xffff'ffffu;

std::uint32_t HashOf(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

AddressSet::AddressSet() : slots_(1024, 0) {}

bool AddressSet::Insert(std::string_view address) {
  const std::uint32_t hash = HashOf(address);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) {
      if (inOrder_.size() >= kIndexMask) throw std::length_error("AddressSet: more than 4 billion addresses");
      inOrder_.push_back(Store(address));
      slots_[at] = (std::uint64_t{hash} << 32) | inOrder_.size();
      if (inOrder_.size() * 2 > slots_.size()) Grow();
      return true;
    }
    if ((slot >> 32) == hash && inOrder_[(slot & kIndexMask) - 1] == address) return false;
  }
}

std::string_view AddressSet::Store(std::string_view address) {
  if (address.size() > blockLeft_) {
    const std::size_t size = std::max(kBlockSize, address.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockFree_ = blocks_.back().get();
    blockLeft_ = size;
  }
  char* const text = blockFree_;
  std::memcpy(text, address.data(), address.size());
  blockFree_ += address.size();
  blockLeft_ -= address.size();
  return {text, address.size()};
}

void AddressSet::Grow() {
  std::vector<std::uint64_t> grown(slots_.size() * 2, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint64_t slot : slots_) {
    if (slot == 0) continue;
    std::size_t at = (slot >> 32) & mask;
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_.swap(grown);
}

}  // namespace quorvex::cli
