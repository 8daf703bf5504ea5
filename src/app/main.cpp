// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window program: builds the application and shows the main window.
#include <QApplication>

#include "extraction/list_export.h"
#include "main_window/form1.h"
#include "main_window/message_box_dialogs.h"
#include "support/support_hooks.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvex"));

  const std::unique_ptr<quorvex::WindowHooks> hooks = quorvex::MakeSupportHooks();
  quorvex::MessageBoxDialogs dialogs;
  const quorvex::SystemClock clock;

  quorvex::Form1 window({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
  // Ending the program ends it at once, even while another window (the About dialog) is open.
  QObject::connect(&window, &quorvex::Form1::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  return QApplication::exec();
}
