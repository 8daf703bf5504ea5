// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// "Tiefensuche an": a small label at the bottom right of the list while deep search is on.
// Where the user drops, so that whether archives and documents will be opened is plain before
// a drop, not learnt from its results. "Heutige Adressregeln" is a badge of the same kind, to
// its left. The badges stand in a strip the list keeps free below its rows while any of them
// is shown, so they cover none of the rows, the last one included; mouse clicks and right
// clicks go through them to the list.
#include <QLabel>

namespace quorvex {

class AddressListView;

class DeepSearchBadge final : public QLabel {
  Q_OBJECT

 public:
  explicit DeepSearchBadge(AddressListView& list);
  // Another switch's badge: its text and name, and its place counted leftwards from the right
  // end of the strip (the deep-search badge is 0).
  DeepSearchBadge(AddressListView& list, const QString& text, const QString& name, int place);

  // Shown or hidden; the strip below the rows is there while any badge of the list is shown.
  void Show(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lays out every shown badge of the list in the strip below its viewport, right to left by
  // place, on a further line when the viewport is too narrow, and sizes the strip to them.
  static void LayOutStrip(AddressListView& list);

  AddressListView& list_;
  QWidget& viewport_;
  int place_ = 0;
};

}  // namespace quorvex
