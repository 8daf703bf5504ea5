// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/deep_search_badge.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include "main_window/window_texts.h"

namespace quorvex {

namespace {
constexpr int kMargin = 3;
}  // namespace

// A child of the list, not of its viewport: the viewport's children move when it scrolls.
DeepSearchBadge::DeepSearchBadge(QAbstractScrollArea& list)
    : DeepSearchBadge(list, window_text::kDeepSearchBadge, QStringLiteral("TiefensucheHinweis"), 0) {}

DeepSearchBadge::DeepSearchBadge(QAbstractScrollArea& list, const QString& text, const QString& name, int place)
    : QLabel(text, &list), viewport_(*list.viewport()), place_(place) {
  setObjectName(name);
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

void DeepSearchBadge::PlaceInCorner() {
  const QRect area = viewport_.geometry();  // in the list's coordinates
  move(area.right() + 1 - width() - kMargin, area.bottom() + 1 - (height() + kMargin) * (place_ + 1));
  raise();
}

}  // namespace quorvex
