// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The window is German by design, whatever language the system is set to: Qt's own texts
// (standard buttons, the file dialog, the line edits' context menus) come from Qt's German
// catalogue, and Qt's dialogs write numbers and dates the German way.
#include <QString>

class QCoreApplication;

namespace quorvex {

// Where Qt keeps its German catalogue of the widgets' texts.
QString QtGermanCataloguePath();

// Installs that catalogue on app (owned by app) and makes German the default locale. Call it
// before the first widget exists. Returns the empty text, or the catalogue's path when it could
// not be loaded, which it then also says in one line on standard error: the window still works,
// only Qt's own texts stay English. The locale is German either way.
QString InstallGermanInterface(QCoreApplication& app);

}  // namespace quorvex
