// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The de-duplicated address list with its two status panels, free of any toolkit: the
// window's model wraps it. Position 0 is the top row.
//
// While sorting is off a new row goes to the top; once sorting is on (from the first
// deletion of marked rows) the rows stand in ascending byte order and a new row goes to its
// sorted place. The duplicate test is a hash lookup.
//
// In sorted mode a single AddAddress shifts every row behind the new one; many addresses go
// in through AddAddresses, which merges a whole batch with one shift.
//
// Not thread-safe: the owner serialises all calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/text_arena.h"
#include "extraction/text_index.h"

namespace quorvex {

class AddressList {
 public:
  // Where a batch went: the final positions of the new rows, ascending.
  struct BatchResult {
    std::vector<std::size_t> insertedPositions;
    bool sorted = false;  // sorting was on: rows went to their sorted places
  };

  AddressList() = default;
  // A copy gets texts of its own: its index must point at them, not at the original's.
  AddressList(const AddressList& other);
  AddressList& operator=(const AddressList& other);
  AddressList(AddressList&&) noexcept = default;
  AddressList& operator=(AddressList&&) noexcept = default;
  ~AddressList() = default;

  // Inserts the address lower-cased unless a row with the same text (ignoring case) exists;
  // then rewrites the count panel. True when a row was inserted.
  bool AddAddress(std::string_view address);

  // AddAddress for each, in order, with one count-panel update at the end. In sorted mode the
  // batch is merged in one pass.
  BatchResult AddAddresses(std::span<const std::string> addresses);

  std::size_t RowCount() const noexcept { return rows_.size(); }
  // Valid until the list is next changed.
  std::string_view RowText(std::size_t position) const;
  bool Contains(std::string_view address) const;

  // Removes every row at once, then rewrites the count panel.
  void Clear();

  // Removes every row for which isMarked(position) is true (positions as they stand before the
  // deletion), switches sorting on, rewrites the count panel. Returns the number removed.
  std::size_t DeleteMarkedEntries(const std::function<bool(std::size_t position)>& isMarked);

  bool SortingOn() const noexcept { return sortingOn_; }
  // Switching sorting on sorts the rows at once.
  void SetSorting(bool on);

  // Panel 1: empty until the first change, then "<count> Einträge".
  void ShowEntryCount();
  const std::string& CountText() const noexcept { return countText_; }
  // Panel 2: the status text, unchanged.
  void ShowStatus(std::string_view text);
  const std::string& StatusText() const noexcept { return statusText_; }

  // Called after either panel text changed.
  std::function<void()> panelsChanged;

 private:
  struct Row {
    TextArena::Handle text = nullptr;  // in texts_: the index points at it while rows move
    std::uint64_t hash = 0;
  };
  static bool RowBefore(const Row& left, const Row& right) {
    return TextArena::View(left.text) < TextArena::View(right.text);
  }

  // Lower-cases the address into key_ and returns its hash.
  std::uint64_t MakeKey(std::string_view address);
  void RebuildIndex();
  // Copies the texts of the rows into a fresh arena once most of the old one holds texts of
  // deleted rows.
  void DropDeletedTexts();

  // Unsorted: bottom row first (a new row is appended and shows at the top). Sorted:
  // top row first.
  std::vector<Row> rows_;
  TextArena texts_;
  TextIndex index_;
  std::string key_;  // reused, so that a repeat costs no allocation
  std::vector<std::string> keys_;  // the same for a stage of a batch
  bool sortingOn_ = false;
  std::string countText_;
  std::string statusText_;
};

}  // namespace quorvex
