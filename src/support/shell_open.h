// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Handing documents, web addresses and mail addresses to the desktop, which starts the
// browser, mail program or viewer the user chose for them.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace quorvex {

// How the started program's window is to appear: a hint, not a demand.
enum class WindowState : int { NoPreference = 0, Normal = 1, Maximised = 3 };

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Starts the handler for url and returns at once: false when the desktop has nothing set up
  // that could open it (no file manager, no mail program), so the caller can say so.
  virtual bool Open(const QUrl& url, WindowState state) = 0;
  // Opens url in a web browser, never through the handler of a local file's type: a desktop
  // may hand ".htm" files to another program (an editor, or this one). False when no browser
  // could be started.
  virtual bool OpenInBrowser(const QUrl& url) { return Open(url, WindowState::Normal); }
};

// The desktop's opener (QDesktopServices: xdg-open or the desktop portal). Those take no
// show-command, so the window state is accepted and not passed on; the started program
// opens its window the way it always does.
class DesktopUrlOpener final : public UrlOpener {
 public:
  bool Open(const QUrl& url, WindowState state) override;
  bool OpenInBrowser(const QUrl& url) override;
};

// The program that starts the user's web browser: the first of Debian's "sensible-browser"
// (which honours $BROWSER) and "x-www-browser" that findExecutable finds; empty when none.
QString BrowserProgram(const std::function<QString(const QString&)>& findExecutable);

// The type whose default handler opens url, as xdg-mime names it: "x-scheme-handler/mailto"
// for a mail address, "inode/directory" for a local folder; empty for anything else.
QString HandlerTypeOf(const QUrl& url);

// The address for a target text: an absolute path becomes a file address, anything else is
// read as an address, leniently, so a mail subject with blanks and brackets is encoded for
// transport and reaches the mail program exactly as written.
QUrl TargetToUrl(const QString& target);

// Opens target through opener; NoPreference becomes Normal. False when nothing could open it;
// what the started program then makes of the request is not examined.
bool ShellOpen(UrlOpener& opener, const QString& target, WindowState state);

}  // namespace quorvex
