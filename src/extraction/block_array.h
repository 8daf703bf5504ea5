// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// An array in blocks of fixed size: growing adds a block and never moves what is there. A list
// of a million rows in one vector was copied whole each time it outgrew its room, which held a
// window's user-interface thread for tens of milliseconds in the middle of a drop.
//
// For trivially copyable elements; random-access iterators, so the standard algorithms work on
// it. Room is made ahead (Reserve), so that adding an element cannot fail.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace quorvex {

template <typename T>
class BlockArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kShift = 14;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;  // elements per block

  template <typename Element>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Element>;
    using difference_type = std::ptrdiff_t;
    using pointer = Element*;
    using reference = Element&;

    Iterator() = default;
    Iterator(std::conditional_t<std::is_const_v<Element>, const BlockArray*, BlockArray*> array, std::size_t index)
        : array_(array), index_(index) {}

    reference operator*() const { return (*array_)[index_]; }
    pointer operator->() const { return &(*array_)[index_]; }
    reference operator[](difference_type n) const { return (*array_)[index_ + static_cast<std::size_t>(n)]; }
    Iterator& operator++() { ++index_; return *this; }
    Iterator operator++(int) { Iterator old = *this; ++index_; return old; }
    Iterator& operator--() { --index_; return *this; }
    Iterator operator--(int) { Iterator old = *this; --index_; return old; }
    Iterator& operator+=(difference_type n) { index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n); return *this; }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    std::conditional_t<std::is_const_v<Element>, const BlockArray*, BlockArray*> array_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<T>;
  using const_iterator = Iterator<const T>;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::size_t capacity() const noexcept { return blocks_.size() * kBlock; }

  T& operator[](std::size_t i) noexcept { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  const T& operator[](std::size_t i) const noexcept { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  T& back() noexcept { return (*this)[size_ - 1]; }

  iterator begin() noexcept { return iterator(this, 0); }
  iterator end() noexcept { return iterator(this, size_); }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size_); }

  // Room for at least count elements. Throws std::bad_alloc; what is there stays.
  void Reserve(std::size_t count) {
    while (capacity() < count) {
      if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.size()));
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    }
  }
  // Within the room made: cannot fail.
  void push_back(const T& value) noexcept { (*this)[size_++] = value; }
  void resize(std::size_t size) noexcept { size_ = size; }
  void clear() noexcept { size_ = 0; }
  // What std::move_backward does for the elements [first, last) and destLast (destLast >= last,
  // within the size), a stretch at a time within the blocks rather than element by element
  // through the iterators, which cost a sorted merge dearly (bench/address_list_bench,
  // BM_AddAddressesSortedBatches).
  void MoveBackward(std::size_t first, std::size_t last, std::size_t destLast) noexcept {
    while (last > first) {
      const std::size_t inSourceBlock = ((last - 1) & (kBlock - 1)) + 1;
      const std::size_t inDestBlock = ((destLast - 1) & (kBlock - 1)) + 1;
      const std::size_t n = std::min(std::min(last - first, inSourceBlock), inDestBlock);
      std::memmove(&(*this)[destLast - n], &(*this)[last - n], n * sizeof(T));
      last -= n;
      destLast -= n;
    }
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace quorvex
