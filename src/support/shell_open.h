// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Handing documents, web addresses and mail addresses to the desktop, which starts the
// browser, mail program or viewer the user chose for them.
#include <QString>
#include <QUrl>

namespace quorvex {

// How the started program's window is to appear: a hint, not a demand.
enum class WindowState : int { NoPreference = 0, Normal = 1, Maximised = 3 };

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Starts the handler for url and returns at once. Never reports failure.
  virtual void Open(const QUrl& url, WindowState state) = 0;
};

// The desktop's opener (QDesktopServices: xdg-open or the desktop portal). Those take no
// show-command, so the window state is accepted and not passed on; the started program
// opens its window the way it always does.
class DesktopUrlOpener final : public UrlOpener {
 public:
  void Open(const QUrl& url, WindowState state) override;
};

// The address for a target text: an absolute path becomes a file address, anything else is
// read as an address, leniently, so a mail subject with blanks and brackets is encoded for
// transport and reaches the mail program exactly as written.
QUrl TargetToUrl(const QString& target);

// Opens target through opener; NoPreference becomes Normal. What the desktop makes of the
// request (no handler, missing file) is not examined, and nothing is shown.
void ShellOpen(UrlOpener& opener, const QString& target, WindowState state);

}  // namespace quorvex
