// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "window_harness.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/control_index.h"
#include "main_window/status_line.h"

namespace quorvex::test {

// The fakes are members declared before `window`, so they already exist when Form1 gets references
// to them. Scripted hands the window `&reader` for its file reads, while RealFiles passes nullptr
// so the window uses its own readers.
WindowHarness::WindowHarness(Reading reading)
    : window(std::make_unique<Form1>(
          WindowServices{.dialogs = dialogs,
                         .hooks = hooks,
                         .clock = clock,
                         .files = reading == Reading::Scripted ? &reader : nullptr})) {}

// Destroys the window first, while the fakes it holds references to are still alive.
WindowHarness::~WindowHarness() { window.reset(); }

// Looks the button up among the window's controls by the name "Btn" and its index, and asserts
// that it was found before dereferencing it.
QAbstractButton& WindowHarness::Btn(int index) const {
  QAbstractButton* button = FindControl<QAbstractButton>(*window, QStringLiteral("Btn"), index);
  Q_ASSERT(button);
  return *button;
}

QString WindowHarness::Panel(int panel) const { return window->Controls().sbar->PanelText(panel); }

QStringList WindowHarness::Rows() const {
  QStringList rows;
  const AddressListModel& model = window->ListModel();
  // Reads each row's display text in model order, so the list runs top to bottom as the model
  // orders it.
  for (int row = 0; row < model.rowCount(); ++row) rows << model.index(row).data().toString();
  return rows;
}

QString WindowHarness::ButtonStates() const {
  QString states;
  // One character per button in the fixed order 0, 1, 5, 9, 10, 25. For example, "110000" means
  // only Btn 0 and Btn 1 are enabled.
  for (int index : {0, 1, 5, 9, 10, 25}) states += Btn(index).isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return states;
}

void WindowHarness::Drop(const QMimeData& mime) {
  // Every event goes to the list's viewport at its centre, offering copy, move and link in each
  // event.
  QWidget* target = window->Controls().liste->viewport();
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // If the enter is not accepted, the move and drop that follow would prove nothing, so this is
  // asserted.
  Q_ASSERT(enter.isAccepted());
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

void WindowHarness::DropPaths(const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  // Each path becomes a file URL, so spaces and non-ASCII characters are percent-encoded as a
  // desktop drop would carry them.
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  Drop(mime);
}

bool WindowHarness::DropPathsAndWait(const QStringList& paths) {
  QSignalSpy handled(window.get(), &Form1::dropHandled);
  DropPaths(paths);
  // Waits up to ten seconds for dropHandled and returns false if it does not come.
  return handled.wait(10000);
}

// Returns the first row whose text matches, as the centre of its visual rectangle in viewport
// coordinates.
QPoint WindowHarness::RowCentre(const QString& address) const {
  const AddressListModel& model = window->ListModel();
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.index(row).data().toString() == address) {
      return window->Controls().liste->visualRect(model.index(row)).center();
    }
  }
  // An address not in the list aborts the whole test program.
  qFatal("no row %s", qPrintable(address));
}

void WindowHarness::RightClickList(QPoint at) {
  QWidget* viewport = window->Controls().liste->viewport();
  QTest::mousePress(viewport, Qt::RightButton, {}, at);
  // The global position is mapped from the viewport point, so the menu event carries both
  // coordinates consistently.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &menuEvent);
  QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void WhenModalOpens(std::function<void(QWidget&)> inspect) {
  // The timer has no parent. It polls every 10 ms and deletes itself through deleteLater once a
  // modal widget is active.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect = std::move(inspect)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stops before calling `inspect`, so it runs once even if `inspect` spins an event loop of
      // its own.
      poll->stop();
      poll->deleteLater();
      inspect(*modal);
    }
  });
  poll->start();
}

TempTree::TempTree() { Q_ASSERT(dir_.isValid()); }

QString TempTree::Path(const QString& relative) const {
  // An empty relative path yields the temporary folder itself.
  return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

QString TempTree::Write(const QString& relative, const QByteArray& content) const {
  const QString path = Path(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed open or a short write aborts the test program rather than letting a test run on a
  // half-written file.
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

QString TempTree::MakeFolder(const QString& relative) const {
  const QString path = Path(relative);
  // Missing parent folders are created as well, and a folder that already exists is left as it is.
  QDir().mkpath(path);
  return path;
}

}  // namespace quorvex::test
