// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quorvex {

namespace {

// Whether the desktop names a default handler for type. Asked of xdg-mime, which answers at
// once; where it cannot be asked, the opener is left to try.
bool HandlerKnown(const QString& type) {
  if (type.isEmpty()) return true;
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!query.waitForStarted(1000) || !query.waitForFinished(2000)) return true;
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return true;
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool DesktopUrlOpener::Open(const QUrl& url, WindowState state) {
  (void)state;  // no such choice on this desktop; see the header
  // openUrl starts the handler detached and does not wait for it; it fails when xdg-open
  // itself is missing.
  return HandlerKnown(HandlerTypeOf(url)) && QDesktopServices::openUrl(url);
}

bool DesktopUrlOpener::OpenInBrowser(const QUrl& url) {
  const QString browser = BrowserProgram([](const QString& name) { return QStandardPaths::findExecutable(name); });
  if (!browser.isEmpty() && QProcess::startDetached(browser, {url.toString(QUrl::FullyEncoded)})) return true;
  // A desktop without Debian's browser links: its own opener, which no longer hands .htm
  // files to this program, since its desktop entry claims no text types.
  return QDesktopServices::openUrl(url);
}

QString BrowserProgram(const std::function<QString(const QString&)>& findExecutable) {
  for (const QString& name : {QStringLiteral("sensible-browser"), QStringLiteral("x-www-browser")}) {
    const QString found = findExecutable(name);
    if (!found.isEmpty()) return found;
  }
  return {};
}

QString HandlerTypeOf(const QUrl& url) {
  if (url.scheme() == QLatin1String("mailto")) return QStringLiteral("x-scheme-handler/mailto");
  if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) return QStringLiteral("inode/directory");
  return {};
}

QUrl TargetToUrl(const QString& target) {
  if (target.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(target);
  return QUrl(target, QUrl::TolerantMode);
}

bool ShellOpen(UrlOpener& opener, const QString& target, WindowState state) {
  if (state == WindowState::NoPreference) state = WindowState::Normal;
  return opener.Open(TargetToUrl(target), state);
}

}  // namespace quorvex
