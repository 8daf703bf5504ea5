// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Addresses on their way from the intake worker to the list, packed into one text: a batch
// costs a few allocations instead of one per address, and nothing allocated on the worker is
// freed address by address on the UI thread.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class AddressBatch {
 public:
  std::size_t Size() const noexcept { return ends_.size(); }
  bool Empty() const noexcept { return ends_.empty(); }

  void Append(std::string_view address) {
    text_.append(address);
    ends_.push_back(text_.size());
  }
  // Takes over the other batch's addresses, after this one's.
  void Append(AddressBatch&& other) {
    if (Empty()) {
      std::swap(*this, other);
      return;
    }
    const std::size_t offset = text_.size();
    text_.append(other.text_);
    for (std::size_t end : other.ends_) ends_.push_back(offset + end);
    other.Clear();
  }
  void Clear() noexcept {
    text_.clear();
    ends_.clear();
  }

  std::string_view At(std::size_t i) const noexcept {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

  // The addresses as texts, in reusable storage: texts keep their capacity from one batch to
  // the next, so after the first few batches this allocates nothing.
  std::span<const std::string> Unpack(std::vector<std::string>& storage) const {
    if (storage.size() < Size()) storage.resize(Size());
    for (std::size_t i = 0; i < Size(); ++i) storage[i].assign(At(i));
    return std::span<const std::string>(storage.data(), Size());
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace quorvex
