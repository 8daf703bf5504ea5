// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The list `Liste` shows the engine's AddressList through this model: row 0 is the top row.
//
// A million rows must stay cheap, so bulk changes are announced in bulk: one insertion of
// rows 0..k-1 per batch while sorting is off, one layout change (with the persistent indexes
// moved to their rows' new places) per batch once sorting is on, and a reset for deleting and
// clearing.
//
// Each announcement makes a view lay out every one of its rows again. So once the list is
// long, new rows are not announced batch by batch: they wait on top of the list, unseen, until
// they make up a quarter of the rows shown, or a while has passed (longer for a longer list).
// The views' layout work over a big intake thus stays proportional to the rows it brings,
// instead of taking the user-interface thread's every idle moment away from the intake.
#include <QAbstractListModel>
#include <QIcon>
#include <QTimer>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/address_list.h"

namespace quorvex {

class AddressListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // Where a row was first found: its path (empty when not known) and the member chain inside
  // it (empty for the file itself), as texts.
  static constexpr int kSourcePathRole = Qt::UserRole + 1;
  static constexpr int kSourceMemberRole = Qt::UserRole + 2;

  // Lists shorter than announceAtOnceBelow rows announce every batch at once.
  explicit AddressListModel(QObject* parent = nullptr, int announceAtOnceBelow = 20000);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // AddAddress for every address of the batch, in order. While sorting is off the rows go
  // into the list at once and wait unseen on top of it; once sorting is on the batch waits to
  // be merged. Either way the views learn of them in ShowAdded.
  void AddAddresses(const AddressBatch& addresses, std::string_view path);
  void AddAddresses(std::span<const std::string> addresses);
  // Announces what was added: at once for a short list, in bulk for a long one (see above).
  void ShowAdded();
  // Announces every row still waiting; at the end of an intake.
  void AnnounceRows();
  // Removes every row.
  void Clear();
  // Removes the rows for which isMarked(row) holds, then sorting is on.
  std::size_t DeleteMarkedEntries(const std::function<bool(std::size_t row)>& isMarked);

  const AddressList& List() const noexcept { return list_; }
  AddressList& List() noexcept { return list_; }

 signals:
  // The number of rows changed, or was rewritten: after added rows were shown, a deletion
  // (even of nothing) and clearing.
  void entryCountChanged(std::size_t rows);

 private:
  void MovePersistentIndexes(const std::vector<std::size_t>& insertedPositions);
  // Merges what waits for its sorted places.
  void MergeWaiting();
  // The list's position of a row the views know.
  std::size_t ListPosition(const QModelIndex& index) const;

  AddressList list_;
  // The rows the views have been told about. A batch is added to the list first and announced
  // afterwards; meanwhile its rows sit on top of the list unseen, and row r of the views is
  // row r + hiddenTopRows_ of the list.
  int announcedRows_ = 0;
  std::size_t hiddenTopRows_ = 0;
  const int announceAtOnceBelow_;
  // Sorted mode: addresses waiting to be merged in, and where the merge put them. Merged once
  // this many wait: taking addresses in costs next to nothing, so a slice of the intake could
  // gather hundreds of thousands, and sorting them into the list at once held the
  // user-interface thread for a tenth of a second and more.
  static constexpr std::size_t kMergedAtOnce = 16384;
  AddressBatch waiting_;
  std::vector<RowSource> waitingSources_;
  std::vector<std::size_t> mergedPositions_;
  bool countChanged_ = false;  // rows were added since the count was last told
  QTimer announceTimer_;
  QIcon itemIcon_;
};

}  // namespace quorvex
