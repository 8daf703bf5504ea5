// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// "Tiefensuche an": a small label in the bottom right corner of the list while deep search is
// on. Where the user drops, so that whether archives and documents will be opened is plain
// before a drop, not learnt from its results. It lies over the list and moves nothing; mouse
// clicks, right clicks and drops go through it to the list. "Heutige Adressregeln" is a badge
// of the same kind, one place up the corner.
#include <QLabel>

class QAbstractScrollArea;

namespace quorvex {

class DeepSearchBadge final : public QLabel {
  Q_OBJECT

 public:
  explicit DeepSearchBadge(QAbstractScrollArea& list);
  // Another switch's badge: its text and name, and its place counted up from the corner (the
  // deep-search badge is 0).
  DeepSearchBadge(QAbstractScrollArea& list, const QString& text, const QString& name, int place);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Into the corner of the viewport, which shrinks when a scroll bar appears.
  void PlaceInCorner();

  QWidget& viewport_;
  int place_ = 0;
};

}  // namespace quorvex
