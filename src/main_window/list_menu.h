// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The context menu of `Liste`: where the row under the mouse was first found (shown in the
// file manager, or copied), the marked addresses copied or deleted, files and folders taken
// in through a dialog, the block list loaded or removed, the switches of deep search and of
// today's address rules, which are there over an empty area of the list too, and the stop of
// a running search. Entries with a
// key work by that key with the menu closed too: the list's own ones while the list has the
// focus, adding anywhere in the window.
//
// The menu opens without waiting for it, so the list may change while it is open (an intake
// goes on); its entries then still mean the row they were opened on, or nothing once that row
// is gone.
#include <QMenu>
#include <QPersistentModelIndex>

class QAbstractItemView;
class QAction;

namespace quorvex {

class ListMenu final : public QMenu {
  Q_OBJECT

 public:
  // Opens on a right click into list, whose model gives the rows' sources through
  // AddressListModel's source roles.
  explicit ListMenu(QAbstractItemView& list);

  // Opens for the row at pos (the list's viewport coordinates), or for no row.
  void OpenAt(const QPoint& pos);
  // Sets the switch as it is, without telling anyone.
  void ShowDeepSearch(bool on);
  void ShowTodayRules(bool on);
  // Whether a search runs that could be stopped; the block list stays as it is meanwhile.
  void ShowSearching(bool searching);
  // Whether a block list is loaded that could be removed.
  void ShowBlockList(bool loaded);

  QAction& ShowSourceFolderAction() const { return *showSourceFolder_; }
  QAction& CopySourceAction() const { return *copySource_; }
  QAction& DeepSearchAction() const { return *deepSearch_; }
  QAction& TodayRulesAction() const { return *todayRules_; }
  QAction& StopSearchAction() const { return *stopSearch_; }
  QAction& CopyAddressesAction() const { return *copyAddresses_; }
  QAction& DeleteMarkedAction() const { return *deleteMarked_; }
  QAction& AddFilesAction() const { return *addFiles_; }
  QAction& AddFolderAction() const { return *addFolder_; }
  QAction& LoadBlockListAction() const { return *loadBlockList_; }
  QAction& RemoveBlockListAction() const { return *removeBlockList_; }

 signals:
  // The user asks to see the folder that holds the row's file.
  void sourceFolderRequested(const QString& folder);
  // The user switched deep search.
  void deepSearchSwitched(bool on);
  // The user switched between the classic address rules and today's.
  void todayRulesSwitched(bool on);
  // The user asks to stop the running search.
  void stopSearchRequested();
  void copyAddressesRequested();
  void deleteMarkedRequested();
  void addFilesRequested();
  void addFolderRequested();
  void loadBlockListRequested();
  void removeBlockListRequested();

 private:
  void ShowSourceFolder();
  void CopySource();
  QString RowPath() const;

  QAbstractItemView& list_;
  QAction* showSourceFolder_ = nullptr;
  QAction* copySource_ = nullptr;
  QAction* deepSearch_ = nullptr;
  QAction* todayRules_ = nullptr;
  QAction* stopSearch_ = nullptr;
  QAction* copyAddresses_ = nullptr;
  QAction* deleteMarked_ = nullptr;
  QAction* addFiles_ = nullptr;
  QAction* addFolder_ = nullptr;
  QAction* loadBlockList_ = nullptr;
  QAction* removeBlockList_ = nullptr;
  bool searching_ = false;
  bool blockListLoaded_ = false;
  QPersistentModelIndex row_;  // the row the menu was opened on
};

}  // namespace quorvex
