// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Deep search in the window: the switch in the list's context menu, remembered and restored,
// shown in the list's corner, and applied to the next drop: a zip made here gives up the
// address inside it only while the switch is on.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

#include "gui_fakes.h"
#include "hooks_over_store.h"
#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/deep_search_badge.h"
#include "main_window/form1.h"
#include "main_window/list_menu.h"
#include "main_window/status_line.h"
#include "support/about_dialog.h"
#include "support/information_box.h"
#include "support/settings_store.h"
#include "support/shell_open.h"
#include "support/support_hooks.h"
#include "support/version_texts.h"
#include "support/web_endpoints.h"
#include "util/paths.h"
#include "window_harness.h"

using quorvex::test::HooksOverStore;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

const QString kInside = QStringLiteral("innen@example.com");
const QString kOutside = QStringLiteral("aussen@example.com");

// A zip holding brief.txt, deflated, so that its address is not in the zip's bytes as text.
QString WriteZip(const TempTree& tree, const QString& relative) {
  const QString path = tree.Path(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    z.writestr('brief.txt', 'Liebe Grüße, schreiben Sie an ' + sys.argv[2] + ' zurück.')\n"),
                path, kInside});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    qFatal("python3 made no zip: %s", python.readAllStandardError().constData());
  }
  QFile zip(path);
  if (!zip.open(QIODevice::ReadOnly) || zip.readAll().contains(kInside.toLatin1())) {
    qFatal("the zip must hide its address from a plain scan");
  }
  return path;
}

bool BadgeShown(const WindowHarness& h) { return h.window->Controls().deepSearchBadge->isVisibleTo(h.window.get()); }

// Switches deep search the way the user does: a right click on an empty area of the list and
// a click on the entry.
void SwitchDeepSearchFromMenu(WindowHarness& h) {
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  const QWidget* viewport = h.window->Controls().liste->viewport();
  h.RightClickList(QPoint(viewport->width() / 2, viewport->height() - 5));
  QTRY_VERIFY(menu.isVisible());
  QVERIFY(!menu.ShowSourceFolderAction().isEnabled());
  menu.DeepSearchAction().trigger();
  menu.close();
}


}  // namespace

class Form1DeepSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void startsAsStored_data();
  void startsAsStored();
  void switchFromTheMenu();
  void badgeStaysInTheCornerAndLetsClicksThrough();
  void zipOpenedOnlyWithDeepSearch_data();
  void zipOpenedOnlyWithDeepSearch();
  void switchAppliesFromTheNextDrop();
  void passedOverMembersAreCountedAtTheEnd();
  void rememberedInTheRealStore();
};

void Form1DeepSearchTest::startsAsStored_data() {
  QTest::addColumn<bool>("stored");
  QTest::newRow("off") << false;
  QTest::newRow("on") << true;
}

void Form1DeepSearchTest::startsAsStored() {
  QFETCH(bool, stored);
  WindowHarness h;
  h.hooks.storedDeepSearch = stored;
  h.window = std::make_unique<quorvex::Form1>(
      quorvex::WindowServices{.dialogs = h.dialogs, .hooks = h.hooks, .clock = h.clock, .files = &h.reader});
  QCOMPARE(h.window->Controls().listMenu->DeepSearchAction().isChecked(), stored);
  QCOMPARE(BadgeShown(h), stored);
  // Nothing else of the window changes, on or off.
  QCOMPARE(h.window->Controls().frame1->title(),
           QStringLiteral("Liste der bisher gefundenen Adressen (Zu filternde Dateien hier hinein ziehen)"));
  QCOMPARE(h.Panel(2), QStringLiteral("Zu filternde Dateien in die Liste ziehen ..."));
  QCOMPARE(h.window->windowTitle(), QStringLiteral("Quorvex"));
  QVERIFY(h.hooks.deepSearchSaved.empty());  // reading it back is no switch
}

void Form1DeepSearchTest::switchFromTheMenu() {
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  QVERIFY(!BadgeShown(h));
  SwitchDeepSearchFromMenu(h);
  QCOMPARE(h.hooks.deepSearchSaved, std::vector<bool>{true});
  QVERIFY(h.window->Controls().listMenu->DeepSearchAction().isChecked());
  QVERIFY(BadgeShown(h));
  SwitchDeepSearchFromMenu(h);
  QCOMPARE(h.hooks.deepSearchSaved, (std::vector<bool>{true, false}));
  QVERIFY(!BadgeShown(h));
}

// The badge covered the list's bottom-right row, the last one included. It stands below the
// rows now, within the list, also when a scroll bar takes room; clicks on it reach the list.
void Form1DeepSearchTest::badgeStaysInTheCornerAndLetsClicksThrough() {
  WindowHarness h;
  h.hooks.storedDeepSearch = true;
  h.window = std::make_unique<quorvex::Form1>(
      quorvex::WindowServices{.dialogs = h.dialogs, .hooks = h.hooks, .clock = h.clock, .files = &h.reader});
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  TempTree tree;
  QByteArray many;
  for (int i = 0; i < 400; ++i) many += "nr" + QByteArray::number(i) + "@example.com ";
  QVERIFY(h.DropPathsAndWait({tree.Write("viele.txt", many)}));
  const quorvex::AddressListView& list = *h.window->Controls().liste;
  QTRY_VERIFY(list.verticalScrollBar()->isVisible() || list.horizontalScrollBar()->isVisible());
  const QRect badge = h.window->Controls().deepSearchBadge->geometry();
  const QString where = QStringLiteral("badge %1,%2 %3x%4, rows %5,%6 %7x%8")
                            .arg(badge.x()).arg(badge.y()).arg(badge.width()).arg(badge.height())
                            .arg(list.viewport()->geometry().x()).arg(list.viewport()->geometry().y())
                            .arg(list.viewport()->geometry().width()).arg(list.viewport()->geometry().height());
  QVERIFY2(list.rect().contains(badge), qPrintable(where));
  QVERIFY2(!list.viewport()->geometry().intersects(badge), qPrintable(where));
  // Scrolled to its end, the last row is shown whole.
  quorvex::AddressListView& shown = *h.window->Controls().liste;
  const QModelIndex last = h.window->ListModel().index(h.window->ListModel().rowCount() - 1);
  shown.scrollTo(last);
  QTRY_VERIFY(list.viewport()->rect().contains(list.visualRect(last)));
  // Clicks go through the badge to the list.
  QCOMPARE(list.childAt(badge.center()), nullptr);

  // Deep search off: the rows have the strip back.
  const int rowsHeight = list.viewport()->height();
  SwitchDeepSearchFromMenu(h);
  QTRY_VERIFY(list.viewport()->height() > rowsHeight);
}

void Form1DeepSearchTest::zipOpenedOnlyWithDeepSearch_data() {
  QTest::addColumn<bool>("deep");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("off") << false << QStringList{kOutside};
  QTest::newRow("on") << true << QStringList{kOutside, kInside};  // sorted
}

void Form1DeepSearchTest::zipOpenedOnlyWithDeepSearch() {
  QFETCH(bool, deep);
  QFETCH(QStringList, rows);
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  if (deep) SwitchDeepSearchFromMenu(h);
  TempTree tree;
  const QString zip = WriteZip(tree, QStringLiteral("ablage/paket.zip"));
  tree.Write(QStringLiteral("ablage/notiz.txt"), kOutside.toLatin1());
  QVERIFY(h.DropPathsAndWait({tree.Path(QStringLiteral("ablage"))}));
  QStringList found = h.Rows();
  found.sort();
  QCOMPARE(found, rows);
  if (!deep) return;

  // The row from inside the zip knows the member it came from.
  QApplication::clipboard()->clear();
  h.RightClickList(h.RowCentre(kInside));
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  QTRY_VERIFY(menu.isVisible());
  menu.CopySourceAction().trigger();
  QCOMPARE(QApplication::clipboard()->text(), zip + QStringLiteral(" \u203a brief.txt"));
  menu.ShowSourceFolderAction().trigger();
  QCOMPARE(h.hooks.shownFolders, QStringList{tree.Path(QStringLiteral("ablage"))});
  menu.close();
}

// A drop that is under way goes on as it began; the switch counts from the next drop.
void Form1DeepSearchTest::switchAppliesFromTheNextDrop() {
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  TempTree tree;
  const QString zip = WriteZip(tree, QStringLiteral("paket.zip"));
  const auto gate = h.reader.HoldRead(zip.toStdString());
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({zip});
  QTRY_VERIFY(gate->Reached());
  SwitchDeepSearchFromMenu(h);
  gate->Open();
  QVERIFY(handled.wait(10000));
  QVERIFY(h.Rows().isEmpty());

  QVERIFY(h.DropPathsAndWait({zip}));
  QCOMPARE(h.Rows(), QStringList{kInside});
}

// What deep search passed over flashes by in panel 2 while the files go on; at the end panel 2
// says how much there was and its tooltip what, until the next drop, which ends as always.
void Form1DeepSearchTest::passedOverMembersAreCountedAtTheEnd() {
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  SwitchDeepSearchFromMenu(h);
  TempTree tree;
  const QString zip = WriteZip(tree, QStringLiteral("kaputt.zip"));
  QFile broken(zip);
  QVERIFY(broken.resize(broken.size() / 2));
  const QString after = tree.Write(QStringLiteral("danach.txt"), kOutside.toLatin1());
  QVERIFY(h.DropPathsAndWait({zip, after}));
  QCOMPARE(h.Rows(), QStringList{kOutside});
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 1 Hinweis der Tiefensuche."));
  const QString tip = h.window->Controls().sbar->Panel(2).toolTip();
  QVERIFY2(tip.contains(zip) && tip.contains(QStringLiteral("beschädigt")), qPrintable(tip));

  QVERIFY(h.DropPathsAndWait({after}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QVERIFY(h.window->Controls().sbar->Panel(2).toolTip().isEmpty());

  // Many notices are all counted; the tooltip repeats the end's text, names the first twenty
  // and counts the rest.
  QStringList many;
  for (int i = 0; i < 23; ++i) {
    const QString copy = tree.Path(QStringLiteral("viele/kaputt-%1.zip").arg(i, 2, 10, QLatin1Char('0')));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QVERIFY(QFile::copy(zip, copy));
    many << copy;
  }
  QVERIFY(h.DropPathsAndWait(many));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 23 Hinweise der Tiefensuche."));
  const QStringList tipLines = h.window->Controls().sbar->Panel(2).toolTip().split(QLatin1Char('\n'));
  QCOMPARE(tipLines.size(), 22);
  QCOMPARE(tipLines.first(), h.Panel(2));
  QVERIFY2(tipLines[1].contains(many.first()), qPrintable(tipLines[1]));
  QCOMPARE(tipLines.last(), QStringLiteral("... und 3 weitere"));
}

// Over the real store: a value edited in by hand reads as off; the switch is written at once,
// and the next window starts with it.
void Form1DeepSearchTest::rememberedInTheRealStore() {
  TempTree tree;
  const QString ini = tree.Write(QStringLiteral("Quorvex.conf"), "[General]\nTiefensuche=ja\n");
  quorvex::test::FakeDialogs dialogs;
  const quorvex::test::FixedClock clock;
  {
    const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
    WindowHarness h;
    h.window = std::make_unique<quorvex::Form1>(
        quorvex::WindowServices{.dialogs = dialogs, .hooks = *hooks, .clock = clock, .files = &h.reader});
    QVERIFY(!h.window->Controls().listMenu->DeepSearchAction().isChecked());
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    SwitchDeepSearchFromMenu(h);
    QCOMPARE(quorvex::QtSettingsStore(ini).FetchSetting(QStringLiteral("Tiefensuche"), {}), QStringLiteral("1"));
    h.window.reset();
  }
  const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
  quorvex::Form1 next({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
  QVERIFY(next.Controls().listMenu->DeepSearchAction().isChecked());
  QVERIFY(next.Controls().deepSearchBadge->isVisibleTo(&next));
}

QTEST_MAIN(Form1DeepSearchTest)
#include "form1_deep_search_test.moc"
