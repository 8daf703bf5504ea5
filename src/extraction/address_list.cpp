// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_list.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <stdexcept>

#include "extraction/address_letters.h"

namespace quorvex {

namespace {

// Eight bytes of the text from depth on, the first of them highest, short texts padded with
// zero bytes: comparing two of these orders two texts as their bytes do, up to a tie.
std::uint64_t KeyAt(std::string_view text, std::size_t depth) noexcept {
  std::uint64_t key = 0;
  const std::size_t end = std::min(text.size(), depth + 8);
  for (std::size_t i = depth; i < end; ++i) key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * (7 - (i - depth)));
  return key;
}

// Sorts items[first, last) by their texts' bytes from depth on, those before depth being the
// same in all of them. A comparison of two texts in the arena is two trips to memory, and a
// plain sort of a million rows makes some twenty million of them; here each text is visited
// once per eight bytes that its group shares, and the sort itself compares numbers.
template <typename Item, typename TextOf>
void SortByKeys(Item* first, Item* last, std::size_t depth, TextOf&& textOf) {
  constexpr std::size_t kSmall = 16;
  constexpr std::size_t kReadAhead = 8;
  const auto tail = [&](const Item& item) {
    const std::string_view text = textOf(item);
    return text.substr(std::min(depth, text.size()));
  };
  if (static_cast<std::size_t>(last - first) <= kSmall) {
    std::sort(first, last, [&](const Item& left, const Item& right) { return tail(left) < tail(right); });
    return;
  }
  bool anyLonger = false;
  for (Item* item = first; item != last; ++item) {
    if (last - item > static_cast<std::ptrdiff_t>(kReadAhead)) __builtin_prefetch(textOf(item[kReadAhead]).data());
    const std::string_view text = textOf(*item);
    item->key = KeyAt(text, depth);
    anyLonger = anyLonger || text.size() > depth + 8;
  }
  if (!anyLonger) {
    // Every text ends within these eight bytes: equal keys can only come from zero bytes in
    // the texts, and the bytes decide.
    std::sort(first, last, [&](const Item& left, const Item& right) {
      return left.key != right.key ? left.key < right.key : tail(left) < tail(right);
    });
    return;
  }
  std::sort(first, last, [](const Item& left, const Item& right) { return left.key < right.key; });
  for (Item* run = first; run != last;) {
    Item* runEnd = run + 1;
    while (runEnd != last && runEnd->key == run->key) ++runEnd;
    if (runEnd - run > 1) SortByKeys(run, runEnd, depth + 8, textOf);
    run = runEnd;
  }
}

// A capital, or a byte beyond ASCII that may belong to one (today's rules fold Ü to ü as well).
bool HasCapitals(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

AddressList::AddressList(const AddressList& other)
    : sources_(other.sources_), names_(other.names_), sortingOn_(other.sortingOn_) {
  rows_.Reserve(other.rows_.size());
  for (const Row& row : other.rows_) rows_.push_back(Row{set_.Insert(row.text.View()), row.source});
  assert(rows_.size() == set_.Size());
}

AddressList& AddressList::operator=(const AddressList& other) {
  if (this != &other) *this = AddressList(other);
  return *this;
}

std::string_view AddressList::Key(std::string_view address, std::size_t slot) {
  // The scanner hands addresses over lower-cased already; only others are copied.
  if (!HasCapitals(address)) return address;
  if (keys_.size() <= slot) keys_.resize(AddressSet::kStage);
  std::string& key = keys_[slot];
  key.assign(address);
  FoldAddressText(key);
  return key;
}

void AddressList::ThrowPastLastRow(std::size_t position) const {
  throw std::out_of_range("AddressList: position " + std::to_string(position) + " is past the last row (" +
                          std::to_string(rows_.size()) + " rows)");
}

bool AddressList::Contains(std::string_view address) const {
  std::string key(address);
  FoldAddressText(key);
  return set_.Contains(key);
}

bool AddressList::AddAddress(std::string_view address) {
  const std::string_view one[] = {address};
  return AddEach(
             1, [this, &one](std::size_t i) { return Key(one[i], i); }, [](std::size_t) { return RowSource{}; },
             nullptr) == 1;
}

std::size_t AddressList::AddAddresses(const AddressBatch& batch, std::string_view path,
                                      std::vector<std::size_t>* positions) {
  if (batch.Empty()) {
    if (positions != nullptr) positions->clear();
    return 0;
  }
  // Numbered before anything is added, so that adding cannot fail half way; a path no new row
  // came to refer to is forgotten again.
  const std::uint32_t pathsBefore = sources_.PathCount();
  const std::uint32_t pathNumber = sources_.Path(path);
  members_.clear();
  for (std::size_t member = 0; member < batch.MemberCount(); ++member) {
    members_.push_back(sources_.Member(batch.MemberName(static_cast<AddressBatch::Member>(member))));
  }
  const std::size_t added = AddEach(
      batch.Size(), [&batch](std::size_t i) { return batch.At(i); },
      [this, &batch, pathNumber](std::size_t i) {
        const AddressBatch::Member member = batch.MemberOf(i);
        return RowSource{pathNumber, member < members_.size() ? members_[member] : 0};
      },
      positions);
  if (added == 0 && pathNumber == pathsBefore) sources_.ForgetLastPath(pathNumber);
  NameFrom(batch);
  return added;
}

void AddressList::NameFrom(const AddressBatch& batch) {
  batch.ForEachName([this](std::string_view address, std::string_view name) { NameAddress(address, name); });
}

std::size_t AddressList::AddAddresses(const AddressBatch& batch, std::span<const RowSource> sources,
                                      std::vector<std::size_t>* positions) {
  const std::size_t added = AddEach(
      batch.Size(), [&batch](std::size_t i) { return batch.At(i); },
      [sources](std::size_t i) { return i < sources.size() ? sources[i] : RowSource{}; }, positions);
  NameFrom(batch);
  return added;
}

std::size_t AddressList::AddAddresses(std::span<const std::string> addresses, std::vector<std::size_t>* positions) {
  return AddEach(
      addresses.size(), [this, addresses](std::size_t i) { return Key(addresses[i], i % AddressSet::kStage); },
      [](std::size_t) { return RowSource{}; }, positions);
}

template <typename TextAt, typename SourceAt>
std::size_t AddressList::AddEach(std::size_t count, TextAt&& textAt, SourceAt&& sourceAt,
                                 std::vector<std::size_t>* positions) {
  if (positions != nullptr) {
    positions->clear();
    positions->reserve(count);
  }
  // Room first, so that a new row cannot fail to find its place once the set has stored its
  // text.
  rows_.Reserve(rows_.size() + count);
  const auto admit = [this](std::size_t, std::string_view text, std::uint64_t hash) {
    if (blocks_ == nullptr) return true;
    if (blockedSet_.Size() != 0 && blockedSet_.Contains(text, hash)) {
      ++blockedFinds_;
      return false;
    }
    if (!blocks_->Blocks(text, hash)) return true;
    blockedSet_.Insert(text, hash);
    ++blockedFinds_;
    return false;
  };
  if (!sortingOn_) {
    // Each new row goes on top of the one before: together they are the top rows.
    const std::size_t before = rows_.size();
    set_.InsertEach(count, textAt, admit, [&](std::size_t i, const AddressSet::Stored& text) {
      rows_.push_back(Row{text, sourceAt(i)});
    });
    const std::size_t added = rows_.size() - before;
    assert(rows_.size() == set_.Size());  // one row for every text the set holds
    if (positions != nullptr) {
      for (std::size_t i = 0; i < added; ++i) positions->push_back(i);
    }
    return added;
  }

  added_.clear();
  added_.reserve(count);
  // Whatever the set stored must become a row, even if a later text of the batch fails.
  struct MergeAtEnd {
    AddressList& list;
    std::vector<std::size_t>* positions;
    ~MergeAtEnd() { list.MergeAdded(positions); }
  } mergeAtEnd{*this, positions};
  set_.InsertEach(count, textAt, admit, [&](std::size_t i, const AddressSet::Stored& text) {
    added_.push_back(Row{text, sourceAt(i)});
  });
  return added_.size();
}

// From the largest new row down: find its place among the old rows not yet passed, shift that
// stretch up as one block, put the row in front of it. Only the rows behind the first new one
// move, each once; the texts are compared only in the binary searches, because every
// comparison is a trip to a text somewhere in the arena. Needs no memory: the room was made.
void AddressList::MergeAdded(std::vector<std::size_t>* positions) noexcept {
  const std::size_t addedCount = added_.size();
  if (addedCount == 0) return;
  std::sort(added_.begin(), added_.end(), RowBefore);
  std::size_t unmoved = rows_.size();  // old rows [0, unmoved) are still in place
  rows_.resize(rows_.size() + addedCount);
  if (positions != nullptr) positions->resize(addedCount);
  for (std::size_t i = addedCount; i-- > 0;) {
    const std::size_t place = static_cast<std::size_t>(
        std::lower_bound(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(unmoved), added_[i], RowBefore) -
        rows_.begin());
    rows_.MoveBackward(place, unmoved, unmoved + i + 1);
    rows_[place + i] = added_[i];
    if (positions != nullptr) (*positions)[i] = place + i;
    unmoved = place;
  }
#ifndef NDEBUG
  // Each new row stands between its neighbours in strict order, and every text is in one row.
  assert(rows_.size() == set_.Size());
  for (const Row& row : added_) {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), row, RowBefore);
    assert(at != rows_.end() && (*at).text.View() == row.text.View());
    assert(at == rows_.begin() || RowBefore(*(at - 1), *at));
    assert(at + 1 == rows_.end() || RowBefore(*at, *(at + 1)));
  }
#endif
  added_.clear();
}

void AddressList::BlockWith(std::shared_ptr<const BlockList> blocks) {
  blocks_ = blocks != nullptr && !blocks->Empty() ? std::move(blocks) : nullptr;
}

void AddressList::Clear() noexcept {
  blockedSet_.Clear();
  blockedFinds_ = 0;
  rows_ = BlockArray<Row>();
  set_.Clear();
  sources_.Clear();
  names_.clear();
}

void AddressList::NameAddress(std::string_view address, std::string_view name) {
  // The address is lower-case already: the set is asked directly, without a folded copy.
  if (name.empty() || names_.find(address) != names_.end() || !set_.Contains(address)) return;
  names_.emplace(std::string(address), std::string(name));
}

std::size_t AddressList::DeleteMarkedEntries(const std::function<bool(std::size_t position)>& isMarked) {
  const std::size_t count = rows_.size();
  // Every mark is asked, and everything allocated, before anything is removed: a predicate
  // that throws or a failed allocation leaves the list as it was.
  std::vector<bool> marked(count);
  std::size_t markedCount = 0;
  for (std::size_t position = 0; position < count; ++position) {
    marked[position] = isMarked(position);
    if (marked[position]) ++markedCount;
  }
  BlockArray<Row> kept;
  kept.Reserve(count - markedCount);
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t position = sortingOn_ ? index : count - 1 - index;
    if (!marked[position]) kept.push_back(rows_[index]);
  }
  if (!names_.empty()) {
    for (std::size_t position = 0; position < count; ++position) {
      if (marked[position]) names_.erase(std::string(RowText(position)));
    }
  }
  set_.KeepOnly(kept, &Row::text);
  rows_ = std::move(kept);
  SetSorting(true);
  assert(rows_.size() == set_.Size());
  return markedCount;
}

void AddressList::SetSorting(bool on) {
  if (on == sortingOn_) return;
  if (on) {
    // Sorted as one contiguous copy with a key beside each row (SortByKeys), where a step costs
    // no index arithmetic as it does in the blocks.
    struct Keyed {
      std::uint64_t key;
      Row row;
    };
    try {
      std::vector<Keyed> sorted(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i) sorted[i].row = rows_[i];
      SortByKeys(sorted.data(), sorted.data() + sorted.size(), 0, [](const Keyed& item) { return item.row.text.View(); });
      for (std::size_t i = 0; i < sorted.size(); ++i) rows_[i] = sorted[i].row;
    } catch (const std::bad_alloc&) {
      // Without memory for the keys the rows are sorted where they stand.
      std::sort(rows_.begin(), rows_.end(), RowBefore);
    }
    // Strictly: the set holds each text once.
    assert(std::adjacent_find(rows_.begin(), rows_.end(), [](const Row& left, const Row& right) {
             return !RowBefore(left, right);
           }) == rows_.end());
  } else {
    // Keep what is shown: the sorted top row becomes the last stored, i.e. still the top.
    std::reverse(rows_.begin(), rows_.end());
  }
  sortingOn_ = on;
}

}  // namespace quorvex
