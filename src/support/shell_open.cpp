// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/shell_open.h"

#include <QDesktopServices>

namespace quorvex {

void DesktopUrlOpener::Open(const QUrl& url, WindowState state) {
  (void)state;  // no such choice on this desktop; see the header
  // openUrl starts the handler detached and does not wait for it. Its result is ignored:
  // a missing handler is the desktop's business, and a link click shows no message.
  (void)QDesktopServices::openUrl(url);
}

QUrl TargetToUrl(const QString& target) {
  if (target.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(target);
  return QUrl(target, QUrl::TolerantMode);
}

void ShellOpen(UrlOpener& opener, const QString& target, WindowState state) {
  if (state == WindowState::NoPreference) state = WindowState::Normal;
  opener.Open(TargetToUrl(target), state);
}

}  // namespace quorvex
