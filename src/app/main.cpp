// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window program: builds the application, shows the main window and takes in the files and
// folders named on the command line.
#include <QApplication>
#include <algorithm>
#include <span>

#include "app/desktop_start.h"
#include "app/german_interface.h"
#include "app/information_options.h"
#include "app/startup_drop.h"
#include "extraction/list_export.h"
#include "main_window/form1.h"
#include "main_window/message_box_dialogs.h"
#include "support/support_hooks.h"

int main(int argc, char* argv[]) {
  // Answered before anything of Qt starts: no display is needed to ask for the version.
  if (const quorvex::InformationAsked asked =
          quorvex::AskedForInformation({argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0))});
      asked != quorvex::InformationAsked::None) {
    return quorvex::AnswerInformation(asked);
  }
  const std::unique_ptr<QApplication> app = quorvex::StartOnDesktop(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvex"));
  quorvex::InstallGermanInterface(*app);

  const std::unique_ptr<quorvex::WindowHooks> hooks = quorvex::MakeSupportHooks();
  quorvex::MessageBoxDialogs dialogs;
  const quorvex::SystemClock clock;

  quorvex::Form1 window({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
  // Ending the program ends it at once, even while another window (the About dialog) is open.
  QObject::connect(&window, &quorvex::Form1::programEnded, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  // Qt has taken its own options out of argv by now; what is left names files and folders.
  const std::span<const char* const> paths(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0)));
  if (auto drop = quorvex::StartupDrop(paths, quorvex::CurrentFolder())) window.HandleDrop(std::move(*drop));
  return QApplication::exec();
}
