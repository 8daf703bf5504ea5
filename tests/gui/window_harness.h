// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A Form1 wired to fakes, and the few moves a test makes on it: dropping on the list the way
// the desktop does (drag enter, move, drop on the list's viewport), reading rows and panels,
// and a temporary folder tree to drop.
#include <QAbstractButton>
#include <QList>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "gui_fakes.h"
#include "main_window/form1.h"

namespace quorvex::test {

struct WindowHarness {
  // Scripted: every read goes through `reader` (real files unless scripted otherwise).
  // RealFiles: the window reads as the program does, with its own readers running ahead.
  enum class Reading { Scripted, RealFiles };

  FakeDialogs dialogs;
  FakeHooks hooks;
  FixedClock clock;
  ScriptedReader reader;
  std::unique_ptr<Form1> window;

  explicit WindowHarness(Reading reading = Reading::Scripted);
  ~WindowHarness();

  QAbstractButton& Btn(int index) const;
  QString Panel(int panel) const;
  QStringList Rows() const;  // top to bottom
  // The enabled state of Btn 0, 1, 5 (the list commands) and 9, 10, 25.
  QString ButtonStates() const;

  void Drop(const QMimeData& mime);
  void DropPaths(const QStringList& paths);
  // Drops and waits until the drop has been dealt with ("Fertig.").
  bool DropPathsAndWait(const QStringList& paths);

  // The middle of the row showing address, in the list's viewport.
  QPoint RowCentre(const QString& address) const;
  // A right click into the list's viewport as the desktop delivers it: the press (which marks
  // the row under it as usual), the context-menu event that follows, and the release.
  void RightClickList(QPoint at);
};

// Runs inspect on the modal dialog as soon as one is open; inspect must close it.
void WhenModalOpens(std::function<void(QWidget&)> inspect);

class TempTree {
 public:
  TempTree();
  QString Path(const QString& relative = {}) const;
  // Writes the file (making its folders) and returns its full path.
  QString Write(const QString& relative, const QByteArray& content) const;
  QString MakeFolder(const QString& relative) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace quorvex::test
