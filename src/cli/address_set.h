#pragma once
// The addresses a run has found, each once, in order of discovery. The command keeps them
// here rather than in the window's list: a run over a large tree meets millions of
// addresses, and this costs one hash probe and, for a new one, a copy into a shared block.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvex::cli {

class AddressSet {
 public:
  AddressSet();

  // The scanner hands addresses over lower-cased, so equal bytes is the list's "equal,
  // ignoring case". True when the address was new.
  bool Insert(std::string_view address);

  std::size_t Size() const noexcept { return inOrder_.size(); }
  // Valid for the life of the set.
  const std::vector<std::string_view>& InOrderOfDiscovery() const noexcept { return inOrder_; }

 private:
  std::string_view Store(std::string_view address);
  void Grow();

  // A slot holds the address's hash in its high half and its index + 1 in the low half;
  // 0 marks a free slot. The table is at most half full.
  std::vector<std::uint64_t> slots_;
  std::vector<std::string_view> inOrder_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* blockFree_ = nullptr;
  std::size_t blockLeft_ = 0;
};

}  // namespace quorvex::cli
