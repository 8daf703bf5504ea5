// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/address_list_model.h"

#include <QFile>
#include <algorithm>
#include <vector>

#include "extraction/address_letters.h"
#include "main_window/pictures.h"
#include "main_window/window_texts.h"

namespace quorvex {

namespace {

// Paths are bytes in the system's encoding, as Qt's file names are.
QString FromLocalBytes(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The longest new rows wait to be shown: a millisecond for every 2,000 rows shown, within
// these bounds.
constexpr int kShortestWaitMs = 100;
constexpr int kLongestWaitMs = 1000;

}  // namespace

AddressListModel::AddressListModel(QObject* parent, int announceAtOnceBelow)
    : QAbstractListModel(parent), announceAtOnceBelow_(announceAtOnceBelow), itemIcon_(WindowPicture(Picture::ListItem)) {
  announceTimer_.setSingleShot(true);
  connect(&announceTimer_, &QTimer::timeout, this, &AddressListModel::AnnounceRows);
}

int AddressListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announcedRows_;
}

QVariant AddressListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= announcedRows_) return {};
  switch (role) {
    case Qt::DisplayRole: {
      // Addresses hold only a-z, 0-9, ".", "-", "_" and "@".
      const std::string_view text = list_.RowText(ListPosition(index));
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::ToolTipRole: {
      const std::size_t position = ListPosition(index);
      const std::string_view text = list_.RowText(position);
      return window_text::RowToolTip(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                     FromLocalBytes(list_.RowPath(position)), FromLocalBytes(list_.RowMember(position)));
    }
    case kSourcePathRole:
      return FromLocalBytes(list_.RowPath(ListPosition(index)));
    case kSourceMemberRole:
      return FromLocalBytes(list_.RowMember(ListPosition(index)));
    case Qt::DecorationRole:
      return itemIcon_;
    default:
      return {};
  }
}

Qt::ItemFlags AddressListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  // Draggable only so that the free arrangement can move items about; rows are never edited
  // in place.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

std::size_t AddressListModel::ListPosition(const QModelIndex& index) const {
  return static_cast<std::size_t>(index.row()) + hiddenTopRows_;
}

void AddressListModel::AddAddresses(const AddressBatch& addresses, std::string_view path) {
  if (addresses.Empty()) return;
  if (list_.SortingOn()) {
    // Merged into their sorted places once the views can be told of the whole lot.
    SourceTable& sources = list_.Sources();
    const std::uint32_t pathNumber = sources.Path(path);
    for (std::size_t i = 0; i < addresses.Size(); ++i) {
      const AddressBatch::Member member = addresses.MemberOf(i);
      waitingSources_.push_back(RowSource{pathNumber, sources.Member(addresses.MemberName(member))});
      waiting_.Append(addresses.At(i), AddressBatch::kFileItself, addresses.NameOf(i));
    }
    if (waiting_.Size() >= kMergedAtOnce) MergeWaiting();
    return;
  }
  // New rows go to the top, so they are exactly rows 0..k-1 afterwards; only the list knows
  // k, so it is changed first and the views are told afterwards.
  const std::size_t added = list_.AddAddresses(addresses, path);
  hiddenTopRows_ += added;
  countChanged_ = countChanged_ || added > 0;
}

void AddressListModel::AddAddresses(std::span<const std::string> addresses) {
  AddressBatch batch;
  std::string key;
  for (const std::string& address : addresses) {
    // A batch holds its addresses lower-cased, as the scanner hands them over.
    key = address;
    FoldAddressText(key);
    batch.Append(key);
  }
  AddAddresses(batch, {});
}

void AddressListModel::ShowAdded() {
  if (list_.SortingOn()) {
    MergeWaiting();
  } else if (hiddenTopRows_ > 0) {
    if (announcedRows_ < announceAtOnceBelow_ || hiddenTopRows_ * 4 >= static_cast<std::size_t>(announcedRows_)) {
      AnnounceRows();
    } else if (!announceTimer_.isActive()) {
      announceTimer_.start(std::clamp(announcedRows_ / 2000, kShortestWaitMs, kLongestWaitMs));
    }
  }
  if (countChanged_) {
    countChanged_ = false;
    emit entryCountChanged(list_.RowCount());
  }
}

void AddressListModel::MergeWaiting() {
  if (waiting_.Empty()) return;
  // Whatever waited on top is shown first.
  AnnounceRows();
  emit layoutAboutToBeChanged();
  const std::size_t added = list_.AddAddresses(waiting_, waitingSources_, &mergedPositions_);
  waiting_.Clear();
  waitingSources_.clear();
  announcedRows_ = static_cast<int>(list_.RowCount());
  MovePersistentIndexes(mergedPositions_);
  emit layoutChanged();
  countChanged_ = countChanged_ || added > 0;
}

void AddressListModel::AnnounceRows() {
  announceTimer_.stop();
  if (hiddenTopRows_ == 0) return;
  const int added = static_cast<int>(hiddenTopRows_);
  beginInsertRows({}, 0, added - 1);
  hiddenTopRows_ = 0;
  announcedRows_ += added;
  endInsertRows();
}

// An old row r ends up behind every new row that the merge placed before it. With the new
// rows' final positions p_0 < p_1 < ..., new row j has p_j - j old rows in front of it, a
// number that never falls; old row r moves down by the count of j with p_j - j <= r.
void AddressListModel::MovePersistentIndexes(const std::vector<std::size_t>& insertedPositions) {
  const QModelIndexList from = persistentIndexList();
  if (from.isEmpty() || insertedPositions.empty()) return;
  std::vector<std::size_t> oldRowsBefore(insertedPositions.size());
  for (std::size_t j = 0; j < insertedPositions.size(); ++j) oldRowsBefore[j] = insertedPositions[j] - j;
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& old : from) {
    const auto row = static_cast<std::size_t>(old.row());
    const auto shift = static_cast<std::size_t>(
        std::upper_bound(oldRowsBefore.begin(), oldRowsBefore.end(), row) - oldRowsBefore.begin());
    to.append(index(static_cast<int>(row + shift), 0));
  }
  changePersistentIndexList(from, to);
}

void AddressListModel::Clear() {
  beginResetModel();
  list_.Clear();
  waiting_.Clear();
  waitingSources_.clear();
  announceTimer_.stop();
  hiddenTopRows_ = 0;
  announcedRows_ = 0;
  endResetModel();
  emit entryCountChanged(0);
}

std::size_t AddressListModel::DeleteMarkedEntries(const std::function<bool(std::size_t row)>& isMarked) {
  // The marks are rows as the views show them; rows still waiting on top were never shown,
  // so none of them is marked.
  MergeWaiting();
  const std::size_t hidden = hiddenTopRows_;
  beginResetModel();
  announceTimer_.stop();
  hiddenTopRows_ = 0;
  const std::size_t removed = list_.DeleteMarkedEntries(
      [&](std::size_t position) { return position >= hidden && isMarked(position - hidden); });
  announcedRows_ = static_cast<int>(list_.RowCount());
  endResetModel();
  emit entryCountChanged(list_.RowCount());
  return removed;
}

}  // namespace quorvex
