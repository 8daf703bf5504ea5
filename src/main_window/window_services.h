// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the window asks of the rest of the desktop, behind small interfaces: the window uses
// the real ones, tests answer them.
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvex {

// Modal message boxes and the save dialog. Every box is titled "Quorvex"; a lone carriage
// return in a text is a line break.
class Dialogs {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~Dialogs() = default;
  virtual void ShowInformation(QWidget* parent, const QString& text) = 0;  // information icon, OK
  virtual void ShowStop(QWidget* parent, const QString& text) = 0;         // stop icon, OK
  virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;        // question icon, Yes default
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& text) = 0;  // stop icon
  // What the save dialog gave back: the chosen path (empty when cancelled or failed) and which
  // of the offered file types was selected, counted from 0.
  struct SaveChoice {
    QString path;
    int fileType = 0;
  };
  // The save dialog, offering fileTypes ("Alle Dateien (*.*)", ...) with the first selected.
  virtual SaveChoice AskSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                                     const QStringList& fileTypes) = 0;
  // The dialog that takes files, or one folder, in without dragging them, or chooses the one
  // file of a block list: the chosen paths, none when cancelled.
  enum class OpenKind { Files, Folder, BlockList };
  virtual QStringList AskOpenPaths(QWidget* parent, OpenKind kind) = 0;
};

// The window's placement, help, About dialog, web links, the file manager and the switches of
// deep search and of today's address rules, filled in by the support room. The defaults do
// nothing (and keep deep search off and the classic rules on),
// so a window without them still works.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  virtual void RestoreWindowPlacement(QWidget& window) { (void)window; }
  virtual void SaveWindowPlacement(QWidget& window) { (void)window; }
  virtual void ShowHelp(QWidget& window) { (void)window; }
  virtual void ShowAbout() {}
  virtual void OpenHomePage() {}
  // Opens the folder in the desktop's file manager.
  virtual void ShowInFileManager(const QString& folder) { (void)folder; }
  // Deep search as the user left it: off unless it was switched on and remembered.
  virtual bool RestoreDeepSearch() { return false; }
  virtual void SaveDeepSearch(bool on) { (void)on; }
  // Today's address rules as the user left them: off (the classic rules) unless remembered on.
  virtual bool RestoreTodayRules() { return false; }
  virtual void SaveTodayRules(bool on) { (void)on; }
  // The seconds deep search may decode one file; 0: the program's default.
  virtual unsigned RestoreDeepTimeout() { return 0; }
  // The file of the block list the user loaded last; empty for none. Saving an empty path
  // forgets it.
  virtual QString RestoreBlockList() { return {}; }
  virtual void SaveBlockList(const QString& path) { (void)path; }
};

}  // namespace quorvex
