// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// "Tiefensuche an": a small label in the bottom right corner of the list while deep search is
// on. Where the user drops, so that whether archives and documents will be opened is plain
// before a drop, not learnt from its results. It stands in a strip the list keeps free below
// its rows, so it covers none of them, the last one included; mouse clicks and right clicks
// go through it to the list.
#include <QLabel>

namespace quorvex {

class AddressListView;

class DeepSearchBadge final : public QLabel {
  Q_OBJECT

 public:
  explicit DeepSearchBadge(AddressListView& list);

  // Shown, with the list's strip for it, or hidden and the strip given back to the rows.
  void Show(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Into the corner of the viewport, which shrinks when a scroll bar appears.
  void PlaceInCorner();

  AddressListView& list_;
  QWidget& viewport_;
};

}  // namespace quorvex
