// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/list_menu.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include "main_window/address_list_model.h"
#include "main_window/window_texts.h"

namespace quorvex {

namespace {

// An entry whose key works, menu open or not: while the list has the focus, or (WindowShortcut)
// anywhere in its window.
QAction* AddKeyedAction(QMenu& menu, QWidget& list, const QString& text, const QKeySequence& key,
                        Qt::ShortcutContext context = Qt::WidgetShortcut) {
  QAction* action = menu.addAction(text);
  action->setShortcut(key);
  action->setShortcutContext(context);
  list.addAction(action);
  return action;
}

}  // namespace

ListMenu::ListMenu(QAbstractItemView& list) : QMenu(&list), list_(list) {
  setObjectName(QStringLiteral("ListeMenu"));
  showSourceFolder_ = addAction(window_text::kShowSourceFolder, this, &ListMenu::ShowSourceFolder);
  copySource_ = addAction(window_text::kCopySource, this, &ListMenu::CopySource);
  copyAddresses_ = AddKeyedAction(*this, list, window_text::kCopyAddresses, QKeySequence::Copy);
  connect(copyAddresses_, &QAction::triggered, this, &ListMenu::copyAddressesRequested);
  deleteMarked_ = AddKeyedAction(*this, list, window_text::kDeleteMarkedEntry, QKeySequence::Delete);
  connect(deleteMarked_, &QAction::triggered, this, &ListMenu::deleteMarkedRequested);
  addSeparator();
  addFiles_ = AddKeyedAction(*this, list, window_text::kAddFiles, QKeySequence::Open, Qt::WindowShortcut);
  connect(addFiles_, &QAction::triggered, this, &ListMenu::addFilesRequested);
  addFolder_ = AddKeyedAction(*this, list, window_text::kAddFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                              Qt::WindowShortcut);
  connect(addFolder_, &QAction::triggered, this, &ListMenu::addFolderRequested);
  addSeparator();
  loadBlockList_ = addAction(window_text::kLoadBlockList);
  connect(loadBlockList_, &QAction::triggered, this, &ListMenu::loadBlockListRequested);
  removeBlockList_ = addAction(window_text::kRemoveBlockList);
  removeBlockList_->setEnabled(false);
  connect(removeBlockList_, &QAction::triggered, this, &ListMenu::removeBlockListRequested);
  addSeparator();
  deepSearch_ = addAction(window_text::kDeepSearch);
  deepSearch_->setCheckable(true);
  // triggered, not toggled: only the user's click is news; ShowDeepSearch tells nobody.
  connect(deepSearch_, &QAction::triggered, this, &ListMenu::deepSearchSwitched);
  todayRules_ = addAction(window_text::kTodayRules);
  todayRules_->setCheckable(true);
  connect(todayRules_, &QAction::triggered, this, &ListMenu::todayRulesSwitched);
  addSeparator();
  stopSearch_ = AddKeyedAction(*this, list, window_text::kStopSearch, QKeySequence(Qt::Key_Escape));
  stopSearch_->setEnabled(false);
  connect(stopSearch_, &QAction::triggered, this, &ListMenu::stopSearchRequested);

  connect(this, &QMenu::aboutToHide, this, [this] {
    copyAddresses_->setEnabled(true);
    deleteMarked_->setEnabled(true);
  });

  list.setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area gives the position in its viewport's coordinates, as indexAt wants it.
  connect(&list, &QWidget::customContextMenuRequested, this, &ListMenu::OpenAt);
}

void ListMenu::OpenAt(const QPoint& pos) {
  row_ = list_.indexAt(pos);
  const bool known = !RowPath().isEmpty();
  showSourceFolder_->setEnabled(known);
  copySource_->setEnabled(known);
  // Greyed out in the menu when nothing is marked; their keys work again once it closes.
  const bool marked = list_.selectionModel() != nullptr && list_.selectionModel()->hasSelection();
  copyAddresses_->setEnabled(marked);
  deleteMarked_->setEnabled(marked && !stopSearch_->isEnabled());
  popup(list_.viewport()->mapToGlobal(pos));
}

void ListMenu::ShowDeepSearch(bool on) { deepSearch_->setChecked(on); }

void ListMenu::ShowTodayRules(bool on) { todayRules_->setChecked(on); }
void ListMenu::ShowSearching(bool searching) {
  searching_ = searching;
  stopSearch_->setEnabled(searching);
  // A list changed in the middle of a drop would hold for some of its files only.
  loadBlockList_->setEnabled(!searching_);
  removeBlockList_->setEnabled(!searching_ && blockListLoaded_);
}

void ListMenu::ShowBlockList(bool loaded) {
  blockListLoaded_ = loaded;
  removeBlockList_->setEnabled(!searching_ && blockListLoaded_);
}

QString ListMenu::RowPath() const {
  return row_.isValid() ? row_.data(AddressListModel::kSourcePathRole).toString() : QString();
}

void ListMenu::ShowSourceFolder() {
  const QString path = RowPath();
  if (path.isEmpty()) return;
  emit sourceFolderRequested(QFileInfo(path).absolutePath());
}

void ListMenu::CopySource() {
  const QString path = RowPath();
  if (path.isEmpty()) return;
  QGuiApplication::clipboard()->setText(
      window_text::SourceText(path, row_.data(AddressListModel::kSourceMemberRole).toString()));
}

}  // namespace quorvex
