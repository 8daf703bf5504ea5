// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/deep_search_badge.h"

#include <QEvent>

#include "main_window/address_list_view.h"

#include "main_window/window_texts.h"

namespace quorvex {

namespace {
constexpr int kMargin = 3;
}  // namespace

// A child of the list, not of its viewport: the viewport's children move when it scrolls.
DeepSearchBadge::DeepSearchBadge(AddressListView& list)
    : QLabel(window_text::kDeepSearchBadge, &list), list_(list), viewport_(*list.viewport()) {
  setObjectName(QStringLiteral("TiefensucheHinweis"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The amber and navy of the window's pictures.
  setStyleSheet(QStringLiteral("QLabel { background: #f3a61f; color: #173a6e; border: 1px solid #173a6e;"
                               " border-radius: 3px; padding: 1px 5px; font-weight: bold; }"));
  adjustSize();
  hide();
  viewport_.installEventFilter(this);
  PlaceInCorner();
}

bool DeepSearchBadge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &viewport_ && event->type() == QEvent::Resize) PlaceInCorner();
  return QLabel::eventFilter(watched, event);
}

void DeepSearchBadge::Show(bool on) {
  list_.ReserveBottom(on ? height() + 2 * kMargin : 0);
  setVisible(on);
  PlaceInCorner();
}

// In the strip below the viewport, at its right end; the viewport shrinks when a scroll bar
// appears.
void DeepSearchBadge::PlaceInCorner() {
  const QRect area = viewport_.geometry();  // in the list's coordinates
  move(area.right() + 1 - width() - kMargin, area.bottom() + 1 + kMargin);
  raise();
}

}  // namespace quorvex
