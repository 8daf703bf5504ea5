// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the window asks of the rest of the desktop, behind small interfaces: the window uses
// the real ones, tests answer them.
#include <QString>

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
  // The save dialog; the empty text when cancelled or failed.
  virtual QString AskSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                                  const QString& filter) = 0;
};

// The window's placement, help, About dialog and web links, filled in by the support room.
// The defaults do nothing, so a window without them still works.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  virtual void RestoreWindowPlacement(QWidget& window) { (void)window; }
  virtual void SaveWindowPlacement(QWidget& window) { (void)window; }
  virtual void ShowHelp(QWidget& window) { (void)window; }
  virtual void ShowAbout() {}
  virtual void OpenHomePage() {}
};

}  // namespace quorvex
