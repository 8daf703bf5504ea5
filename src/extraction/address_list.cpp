#include "extraction/address_list.h"

#include <algorithm>
#include <charconv>
#include <iterator>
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
  for (const Row& row : other.rows_) {
    rows_.push_back(Row{std::make_unique<const std::string>(*row.text), row.hash});
  }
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
  for (const Row& row : rows_) fresh.Insert(row.text.get(), row.hash);
  index_ = std::move(fresh);
}

const std::string& AddressList::RowText(std::size_t position) const {
  if (position >= rows_.size()) {
    throw std::out_of_range("AddressList::RowText: position " + std::to_string(position) +
                            " is past the last row (" + std::to_string(rows_.size()) + " rows)");
  }
  return *rows_[sortingOn_ ? position : rows_.size() - 1 - position].text;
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
  Row row{std::make_unique<const std::string>(key_), hash};
  const std::string* text = row.text.get();
  index_.ReserveOneMore();
  if (sortingOn_) {
    const auto place = std::lower_bound(rows_.begin(), rows_.end(), row, RowBefore);
    rows_.insert(place, std::move(row));
  } else {
    rows_.push_back(std::move(row));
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
    for (const std::string& address : addresses) {
      const std::uint64_t hash = MakeKey(address);
      if (index_.Contains(key_, hash)) continue;
      added.push_back(Row{std::make_unique<const std::string>(key_), hash});
      index_.ReserveOneMore();
      index_.Insert(added.back().text.get(), hash);  // so that a repeat within the batch is seen
    }
    // The last allocation: the rest cannot fail. Grown geometrically, since an exact-size
    // reserve per batch copies the whole list every time and made many batches quadratic.
    const std::size_t needed = rows_.size() + added.size();
    if (needed > rows_.capacity()) rows_.reserve(std::max(needed, 2 * rows_.capacity()));
  } catch (...) {
    // The index points at rows of the batch that are about to vanish.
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
    // because every comparison is a trip to a text somewhere on the heap.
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
      fresh.Insert(rows_[kept].text.get(), rows_[kept].hash);
      ++kept;
    }
  }
  rows_.resize(kept);
  index_ = std::move(fresh);

  SetSorting(true);
  ShowEntryCount();
  return markedCount;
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
