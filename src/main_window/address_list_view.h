// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `Liste`: the address list in small-icon view, the drop target of the window.
//
// Arrangements: 0 no automatic arrangement (items can be moved about freely), 1 columns from
// the left edge, 2 rows from the top edge. Every drag is accepted; what a drop carries is
// judged only when it is released.
#include <QListView>
#include <vector>

#include "main_window/dropped_data.h"

namespace quorvex {

class AddressListView final : public QListView {
  Q_OBJECT

 public:
  static constexpr int kArrangementCount = 3;
  static constexpr int kStartArrangement = 2;

  explicit AddressListView(QWidget* parent = nullptr);

  int Arrangement() const noexcept { return arrangement_; }
  void SetArrangement(int arrangement);

  // Which rows are marked, one flag per row; reads the selection's ranges once instead of
  // asking row by row.
  std::vector<bool> MarkedRows() const;

  // A strip this high below the rows, outside what scrolls (the badges' place);
  // 0 for none.
  void ReserveBottom(int pixels) { setViewportMargins(0, 0, 0, pixels); }

 signals:
  void dropped(const quorvex::DroppedData& drop);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Shift+F10 opens the context menu, for the current row, as the menu key does.
  void keyPressEvent(QKeyEvent* event) override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;

 private:
  bool IsOwnItemDrag(const QDropEvent& event) const;

  int arrangement_ = -1;
};

}  // namespace quorvex
