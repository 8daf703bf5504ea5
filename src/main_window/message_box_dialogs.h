// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The real message boxes and save dialog of the window.
#include <QString>
#include <QStringList>

#include "main_window/window_services.h"

namespace quorvex {

class MessageBoxDialogs final : public Dialogs {
 public:
  void ShowInformation(QWidget* parent, const QString& text) override;
  void ShowStop(QWidget* parent, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& text) override;
  Answer AskYesNoCancel(QWidget* parent, const QString& text) override;
  SaveChoice AskSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                             const QStringList& fileTypes) override;
  QStringList AskOpenPaths(QWidget* parent, OpenKind kind) override;

 private:
  QString lastFolder_;  // where the last open dialog was left, for the next one
};

// Our texts break a line with one carriage return (a CR LF pair counts as one break); a
// message box breaks on line feeds.
QString WithLineFeeds(const QString& text);

// A shown filter such as "Alle Dateien (*.*)" as the file dialog wants it: on this system a
// name need not contain a dot, so "*.*" must match every file while the text stays as shown.
QString DialogNameFilter(const QString& shownFilter);

// Which of the dialog's name filters the selected one is. The dialog may give the selected
// filter as shown, without its pattern; one it cannot place counts as the first.
int ChosenFileType(const QStringList& nameFilters, const QString& selected);

}  // namespace quorvex
