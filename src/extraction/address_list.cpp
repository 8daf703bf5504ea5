#include "extraction/address_list.h"

#include <algorithm>
#include <stdexcept>

#include "util/messages.h"

namespace quorvex {

namespace {

std::string LowerCaseAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool TextBefore(const std::string* left, const std::string* right) { return *left < *right; }

}  // namespace

AddressList::AddressList(const AddressList& other)
    : panelsChanged(other.panelsChanged),
      texts_(other.texts_),
      sortingOn_(other.sortingOn_),
      countText_(other.countText_),
      statusText_(other.statusText_) {
  rows_.reserve(other.rows_.size());
  for (const std::string* text : other.rows_) rows_.push_back(&*texts_.find(*text));
}

AddressList& AddressList::operator=(const AddressList& other) {
  if (this != &other) *this = AddressList(other);
  return *this;
}

const std::string& AddressList::RowText(std::size_t position) const {
  if (position >= rows_.size()) {
    throw std::out_of_range("AddressList::RowText: position " + std::to_string(position) +
                            " is past the last row (" + std::to_string(rows_.size()) + " rows)");
  }
  return sortingOn_ ? *rows_[position] : *rows_[rows_.size() - 1 - position];
}

bool AddressList::Contains(std::string_view address) const {
  return texts_.find(LowerCaseAscii(address)) != texts_.end();
}

bool AddressList::AddAddress(std::string_view address) {
  const auto [where, inserted] = texts_.insert(LowerCaseAscii(address));
  if (!inserted) return false;
  const std::string* text = &*where;
  if (sortingOn_) {
    rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), text, TextBefore), text);
  } else {
    rows_.push_back(text);
  }
  ShowEntryCount();
  return true;
}

AddressList::BatchResult AddressList::AddAddresses(std::span<const std::string> addresses) {
  BatchResult result;
  result.sorted = sortingOn_;

  std::vector<const std::string*> added;
  added.reserve(addresses.size());
  for (const std::string& address : addresses) {
    const auto [where, inserted] = texts_.insert(LowerCaseAscii(address));
    if (inserted) added.push_back(&*where);
  }
  if (added.empty()) return result;

  result.insertedPositions.reserve(added.size());
  if (!sortingOn_) {
    // Each new row went on top of the one before: together they are the top rows.
    rows_.insert(rows_.end(), added.begin(), added.end());
    for (std::size_t position = 0; position < added.size(); ++position) {
      result.insertedPositions.push_back(position);
    }
  } else {
    // Merged from the back into the grown vector: only the rows behind the first new one
    // move, each once, and no second vector is needed.
    std::sort(added.begin(), added.end(), TextBefore);
    std::size_t oldIndex = rows_.size();
    std::size_t newIndex = added.size();
    rows_.resize(rows_.size() + added.size());
    std::size_t target = rows_.size();
    while (newIndex > 0) {
      --target;
      if (oldIndex > 0 && TextBefore(added[newIndex - 1], rows_[oldIndex - 1])) {
        rows_[target] = rows_[--oldIndex];
      } else {
        rows_[target] = added[--newIndex];
        result.insertedPositions.push_back(target);
      }
    }
    std::reverse(result.insertedPositions.begin(), result.insertedPositions.end());
  }
  ShowEntryCount();
  return result;
}

void AddressList::Clear() {
  rows_.clear();
  texts_.clear();
  ShowEntryCount();
}

std::size_t AddressList::DeleteMarkedEntries(const std::function<bool(std::size_t position)>& isMarked) {
  const std::size_t count = rows_.size();
  // Every mark is asked before anything is removed, so a predicate that throws leaves the
  // list as it was.
  std::vector<bool> marked(count);
  for (std::size_t position = 0; position < count; ++position) marked[position] = isMarked(position);

  std::size_t kept = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t position = sortingOn_ ? index : count - 1 - index;
    const std::string* text = rows_[index];
    if (marked[position]) {
      texts_.erase(texts_.find(*text));
    } else {
      rows_[kept++] = text;
    }
  }
  rows_.resize(kept);
  SetSorting(true);
  ShowEntryCount();
  return count - kept;
}

void AddressList::SetSorting(bool on) {
  if (on == sortingOn_) return;
  if (on) {
    std::sort(rows_.begin(), rows_.end(), TextBefore);
  } else {
    // Keep what is shown: the sorted top row becomes the last stored, i.e. still the top.
    std::reverse(rows_.begin(), rows_.end());
  }
  sortingOn_ = on;
}

void AddressList::ShowEntryCount() {
  countText_ = std::to_string(rows_.size());
  countText_ += text::kEntriesSuffix;
  if (panelsChanged) panelsChanged();
}

void AddressList::ShowStatus(std::string_view text) {
  statusText_ = text;
  if (panelsChanged) panelsChanged();
}

}  // namespace quorvex
