// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Stopping a running drop and ending the window while it runs: "Suche abbrechen" keeps what
// was found, and every way of closing the window asks before it throws work away.
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <thread>

#include "main_window/address_list_view.h"
#include "main_window/list_menu.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

const QString kAllOn = QStringLiteral("111111");
const QString kEndWarning = QStringLiteral(
    "Warnung: Quorvex bearbeitet zurzeit Ihre Daten! Wollen Sie das Programm wirklich jetzt schon beenden?");

// A folder of count files with one address each, read slowly enough to be stopped.
QStringList SlowFolder(WindowHarness& h, const TempTree& tree, int count) {
  QStringList files;
  for (int i = 0; i < count; ++i) {
    files << tree.Write(QStringLiteral("f/%1.txt").arg(i), QStringLiteral("u%1@example.com").arg(i).toLatin1());
  }
  h.reader.SlowDownEachRead(2);
  return files;
}

int ReadsOf(const WindowHarness& h, const QStringList& files) {
  int reads = 0;
  for (const QString& file : files) reads += h.reader.Reads(file.toStdString());
  return reads;
}

}  // namespace

class Form1StopTest : public QObject {
  Q_OBJECT

 private slots:
  void stopKeepsWhatWasFound_data();
  void stopKeepsWhatWasFound();
  void stopEntryOnlyWhileBusy();
  void stopWhileAReadIsHeld();
  void escapeWhenIdleDoesNothing();
  void closeBoxWhileBusy_data();
  void closeBoxWhileBusy();
};

void Form1StopTest::stopKeepsWhatWasFound_data() {
  QTest::addColumn<bool>("byKey");
  QTest::newRow("Escape in der Liste") << true;
  QTest::newRow("Kontextmenü") << false;
}

void Form1StopTest::stopKeepsWhatWasFound() {
  QFETCH(bool, byKey);
  WindowHarness h;
  TempTree tree;
  const QStringList files = SlowFolder(h, tree, 2000);
  const QString waiting = tree.Write("waiting.txt", "waiting@example.com");
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({tree.Path("f")});
  h.DropPaths({waiting});  // waits its turn behind the first; a stop means it too
  QTRY_VERIFY(h.Rows().size() >= 3);
  if (byKey) {
    h.window->Controls().liste->setFocus();
    QTest::keyClick(h.window->Controls().liste, Qt::Key_Escape);
  } else {
    h.window->Controls().listMenu->StopSearchAction().trigger();
  }
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Panel(2), QStringLiteral("Abgebrochen."));
  QCOMPARE(h.ButtonStates(), kAllOn);
  QVERIFY(!h.window->Controls().listMenu->StopSearchAction().isEnabled());
  // What was found stays, and no more is read.
  const QStringList rows = h.Rows();
  QVERIFY(rows.size() >= 3);
  QVERIFY(rows.size() < files.size());
  QCOMPARE(h.Panel(1), QStringLiteral("%1 Einträge").arg(rows.size()));
  const int readsAtStop = ReadsOf(h, files);
  QTest::qWait(100);
  QCOMPARE(ReadsOf(h, files), readsAtStop);
  QCOMPARE(h.Rows(), rows);
  QCOMPARE(handled.count(), 1);
  QCOMPARE(h.reader.Reads(waiting.toStdString()), 0);
  QVERIFY(h.dialogs.calls.empty());

  // The next drop is taken in as usual and ends with "Fertig." again.
  QVERIFY(h.DropPathsAndWait({waiting}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QCOMPARE(h.Rows().first(), QStringLiteral("waiting@example.com"));
}

void Form1StopTest::stopEntryOnlyWhileBusy() {
  WindowHarness h;
  TempTree tree;
  const QString file = tree.Write("held.txt", "held@example.com");
  QAction& stop = h.window->Controls().listMenu->StopSearchAction();
  QCOMPARE(stop.text(), QStringLiteral("Suche abbrechen"));
  QVERIFY(!stop.isEnabled());
  auto gate = h.reader.HoldRead(file.toStdString());
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({file});
  QTRY_VERIFY(gate->Reached());
  QVERIFY(stop.isEnabled());
  gate->Open();
  QVERIFY(handled.wait(5000));
  QVERIFY(!stop.isEnabled());
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  // A stop that comes too late changes nothing.
  h.window->StopSearch();
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QCOMPARE(h.Rows(), QStringList({"held@example.com"}));
}

// Nothing is ready while a file is being read: the stop must not wait for the next file.
void Form1StopTest::stopWhileAReadIsHeld() {
  WindowHarness h;
  TempTree tree;
  const QString first = tree.Write("first.txt", "first@example.com");
  const QString held = tree.Write("held.txt", "held@example.com");
  const QString later = tree.Write("later.txt", "later@example.com");
  auto gate = h.reader.HoldRead(held.toStdString());
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({first, held, later});
  QTRY_VERIFY(gate->Reached());
  QTRY_COMPARE(h.Rows(), QStringList({"first@example.com"}));
  // The held read ends a little later on its own, as a real one would.
  std::thread finishRead([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate->Open();
  });
  h.window->StopSearch();
  QVERIFY(handled.wait(5000));
  finishRead.join();
  QCOMPARE(h.Panel(2), QStringLiteral("Abgebrochen."));
  QVERIFY(!h.Rows().contains(QStringLiteral("later@example.com")));
  QVERIFY(h.Rows().contains(QStringLiteral("first@example.com")));
  QCOMPARE(h.ButtonStates(), kAllOn);
}

void Form1StopTest::escapeWhenIdleDoesNothing() {
  WindowHarness h;
  TempTree tree;
  QVERIFY(h.DropPathsAndWait({tree.Write("a.txt", "a1@example.com")}));
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  h.window->Controls().liste->setFocus();
  QTest::keyClick(h.window->Controls().liste, Qt::Key_Escape);
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QCOMPARE(h.Rows(), QStringList({"a1@example.com"}));
  QCOMPARE(ended.count(), 0);
}

void Form1StopTest::closeBoxWhileBusy_data() {
  QTest::addColumn<bool>("answer");
  QTest::newRow("Ja: beendet") << true;
  QTest::newRow("Nein: läuft weiter") << false;
}

// The close box (and Alt+F4, which the desktop turns into the same close) asks as "&Ende" does.
void Form1StopTest::closeBoxWhileBusy() {
  QFETCH(bool, answer);
  WindowHarness h;
  TempTree tree;
  const QString file = tree.Write("held.txt", "held@example.com");
  const QString later = tree.Write("later.txt", "later@example.com");
  auto gate = h.reader.HoldRead(file.toStdString());
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({file, later});
  QTRY_VERIFY(gate->Reached());
  h.dialogs.yesNoAnswers.push_back(answer);
  std::thread finishRead([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate->Open();
  });
  const bool closed = h.window->close();
  finishRead.join();
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNo), QStringList({kEndWarning}));
  QCOMPARE(closed, answer);
  if (answer) {
    QCOMPARE(ended.count(), 1);
    QCOMPARE(h.hooks.saved, 1);
    QVERIFY(!h.window->isVisible());
    return;
  }
  QVERIFY(h.window->isVisible());
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows(), QStringList({"later@example.com", "held@example.com"}));
  QCOMPARE(ended.count(), 0);
  QCOMPARE(h.hooks.saved, 0);
  // Idle again: the close box asks nothing.
  QVERIFY(h.window->close());
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::YesNo), std::size_t{1});
  QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(Form1StopTest)
#include "form1_stop_test.moc"
