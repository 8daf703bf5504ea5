// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/deep_search_badge.h"

#include <QEvent>
#include <algorithm>
#include <vector>

#include "main_window/address_list_view.h"
#include "main_window/window_texts.h"

namespace quorvex {

namespace {
constexpr int kMargin = 3;
}  // namespace

DeepSearchBadge::DeepSearchBadge(AddressListView& list)
    : DeepSearchBadge(list, window_text::kDeepSearchBadge, QStringLiteral("TiefensucheHinweis"), 0) {}

// A child of the list, not of its viewport: the viewport's children move when it scrolls, and
// the strip lies outside the viewport.
DeepSearchBadge::DeepSearchBadge(AddressListView& list, const QString& text, const QString& name, int place)
    : QLabel(text, &list), list_(list), viewport_(*list.viewport()), place_(place) {
  setObjectName(name);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The amber and navy of the window's pictures.
  setStyleSheet(QStringLiteral("QLabel { background: #f3a61f; color: #173a6e; border: 1px solid #173a6e;"
                               " border-radius: 3px; padding: 1px 5px; font-weight: bold; }"));
  adjustSize();
  hide();
  viewport_.installEventFilter(this);
}

void DeepSearchBadge::Show(bool on) {
  setVisible(on);
  LayOutStrip(list_);
}

bool DeepSearchBadge::eventFilter(QObject* watched, QEvent* event) {
  // The viewport narrows when a scroll bar appears.
  if (watched == &viewport_ && event->type() == QEvent::Resize) LayOutStrip(list_);
  return QLabel::eventFilter(watched, event);
}

void DeepSearchBadge::LayOutStrip(AddressListView& list) {
  std::vector<DeepSearchBadge*> shown;
  for (DeepSearchBadge* badge : list.findChildren<DeepSearchBadge*>(Qt::FindDirectChildrenOnly)) {
    if (!badge->isHidden()) shown.push_back(badge);
  }
  std::sort(shown.begin(), shown.end(), [](const DeepSearchBadge* a, const DeepSearchBadge* b) {
    return a->place_ < b->place_;
  });
  int lineHeight = 0;
  for (const DeepSearchBadge* badge : shown) lineHeight = std::max(lineHeight, badge->height());
  // Which line each badge takes: as many as fit side by side, in order of place.
  const int room = list.viewport()->width() - kMargin;
  std::vector<int> lineOf(shown.size(), 0);
  int line = 0;
  int used = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int need = shown[i]->width() + kMargin;
    if (used > 0 && used + need > room) {
      ++line;
      used = 0;
    }
    lineOf[i] = line;
    used += need;
  }
  const int lines = shown.empty() ? 0 : line + 1;
  list.ReserveBottom(lines == 0 ? 0 : lines * (lineHeight + kMargin) + kMargin);

  const QRect area = list.viewport()->geometry();  // in the list's coordinates, strip applied
  int right = area.right() + 1 - kMargin;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0 && lineOf[i] != lineOf[i - 1]) right = area.right() + 1 - kMargin;
    DeepSearchBadge& badge = *shown[i];
    badge.move(right - badge.width(), area.bottom() + 1 + kMargin + lineOf[i] * (lineHeight + kMargin));
    badge.raise();
    right -= badge.width() + kMargin;
  }
}

}  // namespace quorvex
