// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <new>
#include <stdexcept>

#include "util/messages.h"

namespace quorvex {

namespace {

void LowerCaseAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

AddressList::AddressList(const AddressList& other)
    : panelsChanged(other.panelsChanged),
      sortingOn_(other.sortingOn_),
      countText_(other.countText_),
      statusText_(other.statusText_) {
  rows_.reserve(other.rows_.size());
  for (const Row& row : other.rows_) rows_.push_back(Row{texts_.Store(TextArena::View(row.text)), row.hash});
  RebuildIndex();
}

AddressList& AddressList::operator=(const AddressList& other) {
  if (this != &other) *this = AddressList(other);
  return *this;
}

std::uint64_t AddressList::MakeKey(std::string_view address) {
  key_.assign(address);
  LowerCaseAscii(key_);
  return TextIndex::HashOf(key_);
}

// Built aside and then swapped in, so a failure leaves the old index in place.
void AddressList::RebuildIndex() {
  TextIndex fresh;
  fresh.Reset(rows_.size());
  for (const Row& row : rows_) fresh.Insert(row.text, row.hash);
  index_ = std::move(fresh);
}

std::string_view AddressList::RowText(std::size_t position) const {
  if (position >= rows_.size()) {
    throw std::out_of_range("AddressList::RowText: position " + std::to_string(position) +
                            " is past the last row (" + std::to_string(rows_.size()) + " rows)");
  }
  return TextArena::View(rows_[sortingOn_ ? position : rows_.size() - 1 - position].text);
}

bool AddressList::Contains(std::string_view address) const {
  std::string key(address);
  LowerCaseAscii(key);
  return index_.Contains(key, TextIndex::HashOf(key));
}

bool AddressList::AddAddress(std::string_view address) {
  const std::uint64_t hash = MakeKey(address);
  if (index_.Contains(key_, hash)) return false;

  // Everything that can fail comes before the index learns of the row.
  index_.ReserveOneMore();
  if (rows_.size() == rows_.capacity()) rows_.reserve(std::max<std::size_t>(16, 2 * rows_.capacity()));
  const Row row{texts_.Store(key_), hash};
  const TextArena::Handle text = row.text;
  if (sortingOn_) {
    const auto place = std::lower_bound(rows_.begin(), rows_.end(), row, RowBefore);
    rows_.insert(place, row);
  } else {
    rows_.push_back(row);
  }
  index_.Insert(text, hash);
  ShowEntryCount();
  return true;
}

AddressList::BatchResult AddressList::AddAddresses(std::span<const std::string> addresses) {
  BatchResult result;
  result.sorted = sortingOn_;

  std::vector<Row> added;
  try {
    // A list of many rows outgrows the caches, and each lookup waits for memory. The batch is
    // taken in stages: the keys and hashes of a few addresses first, with their slots fetched
    // ahead, then the texts those slots point at, then their lookups, which find both at hand.
    constexpr std::size_t kStage = 16;
    std::array<std::uint64_t, kStage> hashes{};
    if (keys_.size() < kStage) keys_.resize(kStage);
    for (std::size_t first = 0; first < addresses.size(); first += kStage) {
      const std::size_t count = std::min(kStage, addresses.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        keys_[i].assign(addresses[first + i]);
        LowerCaseAscii(keys_[i]);
        hashes[i] = TextIndex::HashOf(keys_[i]);
        index_.Prefetch(hashes[i]);
      }
      for (std::size_t i = 0; i < count; ++i) index_.PrefetchText(hashes[i]);
      for (std::size_t i = 0; i < count; ++i) {
        if (index_.Contains(keys_[i], hashes[i])) continue;
        added.push_back(Row{texts_.Store(keys_[i]), hashes[i]});
        index_.ReserveOneMore();
        index_.Insert(added.back().text, hashes[i]);  // so that a repeat within the batch is seen
      }
    }
    // The last allocation: the rest cannot fail. Grown geometrically, since an exact-size
    // reserve per batch copies the whole list every time and made many batches quadratic.
    const std::size_t needed = rows_.size() + added.size();
    if (needed > rows_.capacity()) rows_.reserve(std::max(needed, 2 * rows_.capacity()));
  } catch (...) {
    // The index points at rows of the batch that are about to vanish (their texts stay behind
    // in the arena unused, as a deleted row's do).
    RebuildIndex();
    throw;
  }
  if (added.empty()) return result;

  const std::size_t addedCount = added.size();
  result.insertedPositions.resize(addedCount);
  if (!sortingOn_) {
    // Each new row went on top of the one before: together they are the top rows.
    std::move(added.begin(), added.end(), std::back_inserter(rows_));
    for (std::size_t i = 0; i < addedCount; ++i) result.insertedPositions[i] = i;
  } else {
    // From the largest new row down: find its place among the old rows not yet passed, shift
    // that stretch up as one block, put the row in front of it. Only the rows behind the
    // first new one move, each once; the texts are compared only in the binary searches,
    // because every comparison is a trip to a text somewhere in the arena.
    std::sort(added.begin(), added.end(), RowBefore);
    std::size_t unmoved = rows_.size();  // old rows [0, unmoved) are still in place
    rows_.resize(rows_.size() + addedCount);
    for (std::size_t i = addedCount; i-- > 0;) {
      const std::size_t place = static_cast<std::size_t>(
          std::lower_bound(rows_.begin(), rows_.begin() + unmoved, added[i], RowBefore) - rows_.begin());
      std::move_backward(rows_.begin() + place, rows_.begin() + unmoved, rows_.begin() + unmoved + i + 1);
      rows_[place + i] = std::move(added[i]);
      result.insertedPositions[i] = place + i;
      unmoved = place;
    }
  }
  ShowEntryCount();
  return result;
}

void AddressList::Clear() {
  index_ = TextIndex{};
  rows_.clear();
  texts_.Clear();
  ShowEntryCount();
}

std::size_t AddressList::DeleteMarkedEntries(const std::function<bool(std::size_t position)>& isMarked) {
  const std::size_t count = rows_.size();
  // Every mark is asked, and the new index allocated, before anything is removed: a predicate
  // that throws or a failed allocation leaves the list as it was.
  std::vector<bool> marked(count);
  std::size_t markedCount = 0;
  for (std::size_t position = 0; position < count; ++position) {
    marked[position] = isMarked(position);
    if (marked[position]) ++markedCount;
  }
  TextIndex fresh;
  fresh.Reset(count - markedCount);

  std::size_t kept = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t position = sortingOn_ ? index : count - 1 - index;
    if (!marked[position]) {
      if (kept != index) rows_[kept] = std::move(rows_[index]);
      fresh.Insert(rows_[kept].text, rows_[kept].hash);
      ++kept;
    }
  }
  rows_.resize(kept);
  index_ = std::move(fresh);
  DropDeletedTexts();

  SetSorting(true);
  ShowEntryCount();
  return markedCount;
}

void AddressList::DropDeletedTexts() {
  std::size_t keptBytes = 0;
  for (const Row& row : rows_) keptBytes += TextArena::BytesFor(TextArena::View(row.text));
  if (texts_.Bytes() <= 2 * keptBytes + 1024 * 1024) return;
  try {
    TextArena fresh;
    std::vector<Row> moved;
    moved.reserve(rows_.size());
    for (const Row& row : rows_) moved.push_back(Row{fresh.Store(TextArena::View(row.text)), row.hash});
    TextIndex index;
    index.Reset(moved.size());
    for (const Row& row : moved) index.Insert(row.text, row.hash);
    rows_ = std::move(moved);
    index_ = std::move(index);
    texts_ = std::move(fresh);
  } catch (const std::bad_alloc&) {
    // No memory for the copy: the unused texts simply stay.
  }
}

void AddressList::SetSorting(bool on) {
  if (on == sortingOn_) return;
  if (on) {
    std::sort(rows_.begin(), rows_.end(), RowBefore);
  } else {
    // Keep what is shown: the sorted top row becomes the last stored, i.e. still the top.
    std::reverse(rows_.begin(), rows_.end());
  }
  sortingOn_ = on;
}

void AddressList::ShowEntryCount() {
  // Rewritten in place after every insertion: building a fresh string each time cost a
  // tenth of adding an address.
  char digits[24];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), rows_.size());
  countText_.assign(digits, written.ptr);
  countText_ += text::kEntriesSuffix;
  if (panelsChanged) panelsChanged();
}

void AddressList::ShowStatus(std::string_view text) {
  statusText_ = text;
  if (panelsChanged) panelsChanged();
}

}  // namespace quorvex
