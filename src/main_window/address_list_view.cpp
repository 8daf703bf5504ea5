// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/address_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace quorvex {

namespace {

// Every item gets the same cell, so the view can lay out a million rows without asking each
// one for its size. A longer address is cut at its end, where "..." reads as "goes on"; cut in
// the middle it would look like a whole, different address. Its tooltip shows it whole.
constexpr QSize kItemCell(208, 18);
constexpr int kLayoutBatch = 4096;

class SmallIconDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kItemCell; }
};

}  // namespace

AddressListView::AddressListView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("Liste"));
  setItemDelegate(new SmallIconDelegate(this));
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  setBatchSize(kLayoutBatch);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(16, 16));
  setTextElideMode(Qt::ElideRight);
  setResizeMode(QListView::Adjust);
  setWrapping(true);
  SetArrangement(kStartArrangement);
}

void AddressListView::SetArrangement(int arrangement) {
  arrangement = ((arrangement % kArrangementCount) + kArrangementCount) % kArrangementCount;
  if (arrangement == arrangement_) return;
  arrangement_ = arrangement;
  if (arrangement == 0) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Free);
    setFlow(QListView::LeftToRight);
  } else {
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setFlow(arrangement == 1 ? QListView::TopToBottom : QListView::LeftToRight);
  }
  setWrapping(true);
  // The view mode and the movement switch the viewport's drop acceptance with them; the list
  // stays a drop target in every arrangement.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

std::vector<bool> AddressListView::MarkedRows() const {
  std::vector<bool> marked(model() ? static_cast<std::size_t>(model()->rowCount()) : 0, false);
  if (!selectionModel()) return marked;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (!range.isValid()) continue;
    const int last = std::min(range.bottom(), static_cast<int>(marked.size()) - 1);
    for (int row = std::max(range.top(), 0); row <= last; ++row) marked[static_cast<std::size_t>(row)] = true;
  }
  return marked;
}

bool AddressListView::IsOwnItemDrag(const QDropEvent& event) const {
  return event.source() == this && arrangement_ == 0;
}

void AddressListView::dragEnterEvent(QDragEnterEvent* event) {
  if (IsOwnItemDrag(*event)) return QListView::dragEnterEvent(event);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void AddressListView::dragMoveEvent(QDragMoveEvent* event) {
  if (IsOwnItemDrag(*event)) return QListView::dragMoveEvent(event);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void AddressListView::dropEvent(QDropEvent* event) {
  if (IsOwnItemDrag(*event)) return QListView::dropEvent(event);
  // Our own items dropped back in an automatic arrangement mean nothing; everything else is
  // handed on, the window decides what it means.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (event->source() == this) return;
  const QMimeData* mime = event->mimeData();
  emit dropped(mime ? ReadDroppedData(*mime) : DroppedData{});
}

void AddressListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier) return QListView::keyPressEvent(event);
  QPoint at(4, 4);
  if (currentIndex().isValid()) {
    scrollTo(currentIndex());
    const QPoint centre = visualRect(currentIndex()).center();
    if (viewport()->rect().contains(centre)) at = centre;
  }
  emit customContextMenuRequested(at);
}

void AddressListView::initViewItemOption(QStyleOptionViewItem* option) const {
  QListView::initViewItemOption(option);
  // Small icons in every arrangement: the picture left of the address, also in the free one.
  option->decorationPosition = QStyleOptionViewItem::Left;
  option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option->decorationSize = iconSize();
}

}  // namespace quorvex
