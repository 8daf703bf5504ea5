// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window without a mouse: files and folders taken in through a dialog (Ctrl+O,
// Ctrl+Shift+O), marked rows deleted with the Delete key and copied with Ctrl+C, and the
// context menu opened with Shift+F10.
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/list_menu.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

// Shows the window, makes it active and waits until it is, so that the key clicks QTest sends land
// in it. Focus then goes to the list, which is where the Delete, Ctrl+C and Shift+F10 keys are
// meant to arrive.
void ShowActive(WindowHarness& h) {
  h.window->show();
  h.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
  h.window->Controls().liste->setFocus();
}

// Replaces the current marks with the rows holding the given addresses. Row numbers are looked up
// in a snapshot of the rows taken once, so the list must not change in between. An address that is
// not shown fails the QVERIFY.
void Mark(WindowHarness& h, const QStringList& addresses) {
  quorvex::AddressListView& list = *h.window->Controls().liste;
  list.clearSelection();
  const QStringList rows = h.Rows();
  for (const QString& address : addresses) {
    const int row = static_cast<int>(rows.indexOf(address));
    QVERIFY(row >= 0);
    // The Select flag only adds to the selection, which is why the selection is cleared before the
    // loop.
    list.selectionModel()->select(h.window->ListModel().index(row), QItemSelectionModel::Select);
  }
}

// Three rows, newest on top and so not in sorted order.
void ThreeUnsortedRows(WindowHarness& h, const TempTree& tree) {
  // The files are dropped as 1, 2, 3, and each new row goes on top, so the result is bb, aa, cc.
  // Because this is not alphabetical, later steps can tell whether an action sorted the list.
  QVERIFY(h.DropPathsAndWait({tree.Write("1.txt", "cc@example.com"), tree.Write("2.txt", "aa@example.com"),
                              tree.Write("3.txt", "bb@example.com")}));
  QCOMPARE(h.Rows(), QStringList({"bb@example.com", "aa@example.com", "cc@example.com"}));
}

}  // namespace

class Form1KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before every test function. A known clipboard text lets a Ctrl+C that copies
  // nothing be told apart from one that copies.
  void init() { QApplication::clipboard()->setText(QStringLiteral("vorher")); }
  void addThroughDialog_data();
  void addThroughDialog();
  void deleteKey();
  void copyMarkedAddresses();
  void shiftF10OpensTheMenu();
};

// The folder column picks Ctrl+Shift+O over Ctrl+O. In the cancelled row no dialog answer is
// queued.
void Form1KeyboardTest::addThroughDialog_data() {
  QTest::addColumn<bool>("folder");
  QTest::addColumn<bool>("cancelled");
  QTest::newRow("Dateien (Strg+O)") << false << false;
  QTest::newRow("Ordner (Strg+Umschalt+O)") << true << false;
  QTest::newRow("Dateien, abgebrochen") << false << true;
}

// The dialog's choice is taken in exactly as a drop of the same paths would be.
void Form1KeyboardTest::addThroughDialog() {
  QFETCH(bool, folder);
  QFETCH(bool, cancelled);
  TempTree tree;
  const QString first = tree.Write("D/eins.txt", "eins@example.com");
  tree.Write("D/Unter/zwei.txt", "zwei@example.com");
  tree.Write("D/.versteckt", "nie@example.com");
  const QString third = tree.Write("drei.txt", "drei@example.com");
  // In the file case the paths are given as third, then first.
  const QStringList chosen = folder ? QStringList{tree.Path("D")} : QStringList{third, first};

  // A second window takes the same paths as a plain drop. Its rows and status text become the
  // expected result, so the test does not have to spell out which files under D count.
  WindowHarness dropped;
  QVERIFY(dropped.DropPathsAndWait(chosen));

  WindowHarness h;
  ShowActive(h);
  // An empty answer queue is this test's cancelled dialog.
  if (!cancelled) h.dialogs.openAnswers.push_back(chosen);
  // The spy is created before the key click so that a quickly emitted dropHandled is not missed.
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  QTest::keyClick(h.window.get(), Qt::Key_O, folder ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  // Exactly one dialog of the matching kind is asked for, in the cancelled case too.
  QCOMPARE(h.dialogs.Count(folder ? DialogCall::Kind::OpenFolder : DialogCall::Kind::OpenFiles), std::size_t{1});
  if (cancelled) {
    // Gives any queued handling 50 ms to show up. After that, neither a signal nor a row may
    // appear.
    QTest::qWait(50);
    QCOMPARE(handled.count(), 0);
    QVERIFY(h.Rows().isEmpty());
    return;
  }
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows(), dropped.Rows());
  QCOMPARE(h.Panel(2), dropped.Panel(2));

  // The same from the context menu.
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  QCOMPARE((folder ? menu.AddFolderAction() : menu.AddFilesAction()).text(),
           folder ? QStringLiteral("Ordner hinzufügen ...") : QStringLiteral("Dateien hinzufügen ..."));
  // A single new file is queued as the next answer. Because new rows go on top, vier is expected
  // in the first row.
  h.dialogs.openAnswers.push_back({tree.Write("vier.txt", "vier@example.com")});
  (folder ? menu.AddFolderAction() : menu.AddFilesAction()).trigger();
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows().first(), QStringLiteral("vier@example.com"));
}

void Form1KeyboardTest::deleteKey() {
  WindowHarness h;
  TempTree tree;
  ThreeUnsortedRows(h, tree);
  ShowActive(h);
  quorvex::AddressListView& list = *h.window->Controls().liste;

  // Nothing marked: nothing happens, not even the sorting a deletion brings.
  list.clearSelection();
  // With nothing marked, the order stays bb, aa, cc, which shows that no sorting happened either.
  QTest::keyClick(&list, Qt::Key_Delete);
  QCOMPARE(h.Rows(), QStringList({"bb@example.com", "aa@example.com", "cc@example.com"}));

  Mark(h, {QStringLiteral("aa@example.com")});
  QTest::keyClick(&list, Qt::Key_Delete);
  QCOMPARE(h.Rows(), QStringList({"bb@example.com", "cc@example.com"}));
  // Panel 1 counts the remaining rows, here 2.
  QCOMPARE(h.Panel(1), QStringLiteral("2 Einträge"));
}

void Form1KeyboardTest::copyMarkedAddresses() {
  WindowHarness h;
  TempTree tree;
  ThreeUnsortedRows(h, tree);
  ShowActive(h);
  quorvex::AddressListView& list = *h.window->Controls().liste;

  list.clearSelection();
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));  // nothing marked, nothing copied

  // One per line, as the list shows them.
  Mark(h, {QStringLiteral("cc@example.com"), QStringLiteral("bb@example.com")});
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bb@example.com\ncc@example.com"));

  // Mark clears the earlier marks first, so the menu action copies aa alone.
  Mark(h, {QStringLiteral("aa@example.com")});
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  QCOMPARE(menu.CopyAddressesAction().text(), QStringLiteral("Adressen kopieren"));
  menu.CopyAddressesAction().trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("aa@example.com"));
}

void Form1KeyboardTest::shiftF10OpensTheMenu() {
  WindowHarness h;
  TempTree tree;
  ThreeUnsortedRows(h, tree);
  ShowActive(h);
  quorvex::AddressListView& list = *h.window->Controls().liste;
  // Row 1 (aa) becomes the current row, and the menu opened by the key refers to it.
  list.setCurrentIndex(h.window->ListModel().index(1));
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  QVERIFY(!menu.isVisible());
  QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
  // Polls, because the menu may only appear after the event loop has run.
  QTRY_VERIFY(menu.isVisible());
  // Opened for the current row: its source is known.
  QVERIFY(menu.ShowSourceFolderAction().isEnabled());
  QVERIFY(menu.CopyAddressesAction().isEnabled());
  menu.close();
}

QTEST_MAIN(Form1KeyboardTest)
#include "form1_keyboard_test.moc"
