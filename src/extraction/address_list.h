// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The de-duplicated address list, free of any toolkit: the window's model shows it, the
// command writes it. Position 0 is the top row.
//
// While sorting is off a new row goes to the top; once sorting is on (from the first
// deletion of marked rows) the rows stand in ascending byte order and a new row goes to its
// sorted place. The duplicate test is the AddressSet's.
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
#include <unordered_map>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/address_set.h"
#include "extraction/block_array.h"
#include "extraction/block_list.h"
#include "extraction/source_table.h"

namespace quorvex {

class AddressList {
 public:
  AddressList() = default;
  // A copy gets texts of its own: its rows must point at them, not at the original's.
  AddressList(const AddressList& other);
  AddressList& operator=(const AddressList& other);
  AddressList(AddressList&&) noexcept = default;
  AddressList& operator=(AddressList&&) noexcept = default;
  ~AddressList() = default;

  // Inserts the address lower-cased unless a row with the same text (ignoring case) exists.
  // True when a row was inserted.
  bool AddAddress(std::string_view address);

  // AddAddress for each address of the batch (lower-case already, as a batch holds them), in
  // order, each new row remembering that it was found in path (and the member of the batch it
  // was found in), each row its first name (NameAddress); in sorted mode the batch is merged in one pass. Returns the number of new
  // rows; positions, when given, receives their final positions, ascending (while sorting is
  // off these are simply the top rows).
  std::size_t AddAddresses(const AddressBatch& batch, std::string_view path = {},
                           std::vector<std::size_t>* positions = nullptr);
  // The same with a source for each address, numbered in Sources() already.
  std::size_t AddAddresses(const AddressBatch& batch, std::span<const RowSource> sources,
                           std::vector<std::size_t>* positions = nullptr);
  // Addresses without a source.
  std::size_t AddAddresses(std::span<const std::string> addresses, std::vector<std::size_t>* positions = nullptr);

  // From now on every address that blocks holds stays out of the list (null: none). An address
  // is looked up in blocks only when it is new to the list, with the hash the duplicate test
  // made anyway; one kept out is remembered, so that its repeats cost one lookup and it is
  // counted once. For a list whose block list does not change while addresses come in (the
  // command's); a copy of the list blocks nothing.
  void BlockWith(std::shared_ptr<const BlockList> blocks);
  // The distinct addresses kept out so far, and how often they were met.
  std::size_t BlockedCount() const noexcept { return blockedSet_.Size(); }
  std::uint64_t BlockedFinds() const noexcept { return blockedFinds_; }

  std::size_t RowCount() const noexcept { return rows_.size(); }
  // Valid until the list is next changed.
  std::string_view RowText(std::size_t position) const { return RowAt(position).text.View(); }
  bool Contains(std::string_view address) const;
  // Where the row was first found: its path ("" when not known) and member chain ("" for the
  // file itself).
  RowSource SourceOf(std::size_t position) const { return RowAt(position).source; }
  std::string_view RowPath(std::size_t position) const { return sources_.PathOf(SourceOf(position)); }
  std::string_view RowMember(std::size_t position) const { return sources_.MemberOf(SourceOf(position)); }
  SourceTable& Sources() noexcept { return sources_; }
  // The display name found with the row's address ("" when none was).
  std::string_view RowName(std::size_t position) const {
    if (names_.empty()) return {};
    const auto found = names_.find(RowText(position));
    return found == names_.end() ? std::string_view() : std::string_view(found->second);
  }
  // Names the row of the address (lower-case, as a batch holds it), unless it has a name
  // already: the first name seen for an address stays, as its source does. A name for an
  // address the list does not hold is not kept.
  void NameAddress(std::string_view address, std::string_view name);

  // Removes every row at once.
  void Clear() noexcept;

  // Removes every row for which isMarked(position) is true (positions as they stand before the
  // deletion), then switches sorting on. Returns the number removed.
  std::size_t DeleteMarkedEntries(const std::function<bool(std::size_t position)>& isMarked);

  bool SortingOn() const noexcept { return sortingOn_; }
  // Switching sorting on sorts the rows at once.
  void SetSorting(bool on);

 private:
  struct Row {
    AddressSet::Stored text;
    RowSource source;
  };
  static bool RowBefore(const Row& left, const Row& right) { return left.text.View() < right.text.View(); }
  // Inline: saving or showing a list asks for every row, some of them twice.
  const Row& RowAt(std::size_t position) const {
    if (position >= rows_.size()) ThrowPastLastRow(position);
    return rows_[sortingOn_ ? position : rows_.size() - 1 - position];
  }
  [[noreturn]] void ThrowPastLastRow(std::size_t position) const;

  // The shared part of every AddAddresses: textAt(i) gives the i-th address lower-cased (a
  // batch holds them so; other texts go through Key), and sourceAt(i) its source.
  template <typename TextAt, typename SourceAt>
  std::size_t AddEach(std::size_t count, TextAt&& textAt, SourceAt&& sourceAt, std::vector<std::size_t>* positions);
  // Names the rows of the batch's named addresses (NameAddress).
  void NameFrom(const AddressBatch& batch);
  // Puts the batch's new rows (added_) into their sorted places.
  void MergeAdded(std::vector<std::size_t>* positions) noexcept;
  // The address lower-cased, in the scratch room of its place in a stage of a batch.
  std::string_view Key(std::string_view address, std::size_t slot);

  // Unsorted: bottom row first (a new row is appended and shows at the top). Sorted:
  // top row first.
  BlockArray<Row> rows_;
  AddressSet set_;
  SourceTable sources_;
  // Few rows have a name, and most runs ask for none: only the named ones are kept, by address.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> names_;
  std::vector<Row> added_;          // a batch's new rows before they are merged in
  std::vector<std::string> keys_;   // scratch for addresses that hold capitals
  std::vector<std::uint32_t> members_;  // scratch: a batch's member numbers in sources_
  bool sortingOn_ = false;
  std::shared_ptr<const BlockList> blocks_;  // null: none
  AddressSet blockedSet_;                     // the addresses blocks_ kept out
  std::uint64_t blockedFinds_ = 0;
};

}  // namespace quorvex
