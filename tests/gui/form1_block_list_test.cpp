// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The block list in the window: loaded and removed from the list's context menu, remembered
// and restored, kept out of the next drops and counted at their end; a file that cannot be
// used is refused with its line, and the list in use stays.
#include <QApplication>
#include <QTest>
#include <memory>

#include "gui_fakes.h"
#include "hooks_over_store.h"
#include "main_window/address_list_view.h"
#include "main_window/form1.h"
#include "main_window/list_menu.h"
#include "support/settings_store.h"
#include "support/support_hooks.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::HooksOverStore;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

// A mail to drop: two addresses of the block list (one of them twice), one of its domain, and
// two that pass.
const QByteArray kMail =
    "Von: Max@Firma.de\nAn: anna@kunde.de, info@firma.de\nKopie: noreply@shop.de, bernd@kunde.de\n"
    "Gruss, max@firma.de\n";

QString WriteBlockList(const TempTree& tree, const QString& name = QStringLiteral("sperre.txt")) {
  return tree.Write(name, "# Abgemeldet\nmax@firma.de\n@Firma.de\nnoreply@shop.de\n");
}

QStringList Sorted(QStringList rows) {
  rows.sort();
  return rows;
}

// Loads the block list the way the user does: a right click on the list, the menu entry, the
// file chosen in the dialog.
void LoadFromMenu(WindowHarness& h, const QString& file) {
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  const QWidget* viewport = h.window->Controls().liste->viewport();
  h.RightClickList(QPoint(viewport->width() / 2, viewport->height() - 5));
  QTRY_VERIFY(menu.isVisible());
  QVERIFY(menu.LoadBlockListAction().isEnabled());
  h.dialogs.openAnswers.push_back({file});
  menu.LoadBlockListAction().trigger();
  menu.close();
}

}  // namespace

class Form1BlockListTest : public QObject {
  Q_OBJECT

 private slots:
  void loadedFromTheMenuKeptOutAndCounted();
  void unusableFileIsRefusedAndTheListInUseStays();
  void cancelledDialogChangesNothing();
  void notChangedWhileADropRuns();
  void restoredAtStart_data();
  void restoredAtStart();
  void rememberedInTheRealStore();
};

void Form1BlockListTest::loadedFromTheMenuKeptOutAndCounted() {
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  TempTree tree;
  const QString list = WriteBlockList(tree);
  const QString mail = tree.Write(QStringLiteral("post.txt"), kMail);
  QVERIFY(!h.window->Controls().listMenu->RemoveBlockListAction().isEnabled());

  LoadFromMenu(h, list);
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::OpenBlockList), 1U);
  QCOMPARE(h.hooks.blockListSaved, QStringList{list});
  QCOMPARE(h.Panel(2), QStringLiteral("Sperrliste 'sperre.txt' geladen: 2 Adressen, 1 Domain."));
  QVERIFY(h.window->Controls().listMenu->RemoveBlockListAction().isEnabled());

  QVERIFY(h.DropPathsAndWait({mail}));
  QCOMPARE(Sorted(h.Rows()), QStringList({"anna@kunde.de", "bernd@kunde.de"}));
  // max@ twice, info@ by its domain, noreply@: three addresses, each counted once.
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 3 Adressen der Sperrliste übergangen."));

  h.window->Controls().listMenu->RemoveBlockListAction().trigger();
  QCOMPARE(h.hooks.blockListSaved, QStringList({list, QString()}));
  QCOMPARE(h.Panel(2), QStringLiteral("Sperrliste entfernt."));
  QVERIFY(!h.window->Controls().listMenu->RemoveBlockListAction().isEnabled());
  QVERIFY(h.DropPathsAndWait({mail}));
  QCOMPARE(Sorted(h.Rows()),
           QStringList({"anna@kunde.de", "bernd@kunde.de", "info@firma.de", "max@firma.de", "noreply@shop.de"}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::Stop), 0U);
}

void Form1BlockListTest::unusableFileIsRefusedAndTheListInUseStays() {
  WindowHarness h;
  TempTree tree;
  const QString good = WriteBlockList(tree);
  const QString bad = tree.Write(QStringLiteral("kaputt.csv"), "Name;E-Mail\nAnna;anna@kunde.de\nBernd;bernd bei kunde\n");
  h.dialogs.openAnswers = {{good}, {bad}};
  h.window->LoadBlockListThroughDialog();
  h.window->LoadBlockListThroughDialog();
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Stop),
           QStringList{QStringLiteral("Die Sperrliste '%1'\renthält in Zeile 3 keine E-Mail-Adresse: 'bernd bei kunde'. "
                                      "Sie wird nicht geladen.")
                           .arg(bad)});
  QCOMPARE(h.hooks.blockListSaved, QStringList{good});
  // Neither anna@ from the bad file is blocked, nor is the good file's list gone.
  QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("post.txt"), kMail)}));
  QCOMPARE(Sorted(h.Rows()), QStringList({"anna@kunde.de", "bernd@kunde.de"}));
}

void Form1BlockListTest::cancelledDialogChangesNothing() {
  WindowHarness h;
  h.window->LoadBlockListThroughDialog();
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::OpenBlockList), 1U);
  QVERIFY(h.hooks.blockListSaved.isEmpty());
  QCOMPARE(h.Panel(2), QStringLiteral("Zu filternde Dateien in die Liste ziehen ..."));
  h.window->RemoveBlockList();  // none loaded: nothing to forget
  QVERIFY(h.hooks.blockListSaved.isEmpty());
}

// A block list changed in the middle of a drop would hold for some of its files only.
void Form1BlockListTest::notChangedWhileADropRuns() {
  WindowHarness h;
  TempTree tree;
  h.dialogs.openAnswers = {{WriteBlockList(tree)}};
  h.window->LoadBlockListThroughDialog();
  const QString mail = tree.Write(QStringLiteral("post.txt"), kMail);
  auto gate = h.reader.HoldRead(mail.toStdString());
  h.DropPaths({mail});
  QTRY_VERIFY(gate->Reached());
  const quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  QVERIFY(!menu.LoadBlockListAction().isEnabled());
  QVERIFY(!menu.RemoveBlockListAction().isEnabled());
  h.window->RemoveBlockList();
  h.dialogs.openAnswers = {{tree.Write(QStringLiteral("andere.txt"), "anna@kunde.de\n")}};
  h.window->LoadBlockListThroughDialog();
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::OpenBlockList), 1U);
  gate->Open();
  QTRY_VERIFY(!h.window->FilteringBusy());
  QCOMPARE(Sorted(h.Rows()), QStringList({"anna@kunde.de", "bernd@kunde.de"}));
  QVERIFY(menu.LoadBlockListAction().isEnabled());
  QVERIFY(menu.RemoveBlockListAction().isEnabled());
  QCOMPARE(h.hooks.blockListSaved.size(), 1);
}

void Form1BlockListTest::restoredAtStart_data() {
  QTest::addColumn<QString>("file");     // under the tree; "" for none stored
  QTest::addColumn<bool>("blocking");    // the restored list keeps addresses out
  QTest::addColumn<QString>("message");  // %1 the stored path
  QTest::addColumn<bool>("forgotten");
  QTest::newRow("keine") << QString() << false << QString() << false;
  QTest::newRow("vorhanden") << QStringLiteral("sperre.txt") << true << QString() << false;
  QTest::newRow("verschwunden") << QStringLiteral("weg.txt") << false
                                << QStringLiteral("Die zuletzt geladene Sperrliste '%1'\rgibt es nicht mehr. "
                                                  "Sie wird nicht mehr verwendet.")
                                << true;
  // Mended, it is used again at the next start: it stays remembered.
  QTest::newRow("unbrauchbar") << QStringLiteral("kaputt.txt") << false
                               << QStringLiteral("Die Sperrliste '%1'\renthält in Zeile 2 keine E-Mail-Adresse: "
                                                 "'max'. Sie wird nicht geladen.")
                               << false;
}

void Form1BlockListTest::restoredAtStart() {
  QFETCH(QString, file);
  QFETCH(bool, blocking);
  QFETCH(QString, message);
  QFETCH(bool, forgotten);
  TempTree tree;
  WriteBlockList(tree);
  tree.Write(QStringLiteral("kaputt.txt"), "anna@kunde.de\nmax\n");
  WindowHarness h;
  h.hooks.storedBlockList = file.isEmpty() ? QString() : tree.Path(file);
  h.window = std::make_unique<quorvex::Form1>(
      quorvex::WindowServices{.dialogs = h.dialogs, .hooks = h.hooks, .clock = h.clock, .files = &h.reader});
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  QApplication::processEvents();
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Stop),
           message.isEmpty() ? QStringList() : QStringList{message.arg(h.hooks.storedBlockList)});
  QCOMPARE(h.hooks.blockListSaved, forgotten ? QStringList{QString()} : QStringList());
  QCOMPARE(h.window->Controls().listMenu->RemoveBlockListAction().isEnabled(), blocking);
  QCOMPARE(h.Panel(2), QStringLiteral("Zu filternde Dateien in die Liste ziehen ..."));
  QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("post.txt"), kMail)}));
  QCOMPARE(h.Rows().size(), blocking ? 2 : 5);
}

void Form1BlockListTest::rememberedInTheRealStore() {
  TempTree tree;
  const QString ini = tree.Write(QStringLiteral("Quorvex.conf"), "[General]\n");
  const QString list = WriteBlockList(tree);
  quorvex::test::FakeDialogs dialogs;
  const quorvex::test::FixedClock clock;
  {
    const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
    quorvex::Form1 window({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
    dialogs.openAnswers = {{list}};
    window.LoadBlockListThroughDialog();
    QCOMPARE(quorvex::QtSettingsStore(ini).FetchSetting(QStringLiteral("Sperrliste"), {}), list);
  }
  {
    const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
    quorvex::Form1 next({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
    QVERIFY(next.Controls().listMenu->RemoveBlockListAction().isEnabled());
    next.RemoveBlockList();
  }
  QCOMPARE(quorvex::QtSettingsStore(ini).FetchSetting(QStringLiteral("Sperrliste"), {}), QString());
  const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
  quorvex::Form1 last({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
  QVERIFY(!last.Controls().listMenu->RemoveBlockListAction().isEnabled());
  QCOMPARE(dialogs.Count(DialogCall::Kind::Stop), 0U);
}

QTEST_MAIN(Form1BlockListTest)
#include "form1_block_list_test.moc"
