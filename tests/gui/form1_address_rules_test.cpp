// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Today's address rules in the window: the switch beside deep search in the list's context
// menu, remembered and restored, shown below the list's rows beside the deep-search badge, and
// applied from the next drop on, with the rows shown in their letters beyond ASCII.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "gui_fakes.h"
#include "hooks_over_store.h"
#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/deep_search_badge.h"
#include "main_window/form1.h"
#include "main_window/list_menu.h"
#include "support/settings_store.h"
#include "window_harness.h"

using quorvex::test::HooksOverStore;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

// Lost or cut by the classic rules, each in its own way.
const QByteArray kExamples = "Jürgen.Müller@Firma.DE notification+promo@blah.com taxforms@irs.gov\n";

bool BadgeShown(const WindowHarness& h) { return h.window->Controls().todayRulesBadge->isVisibleTo(h.window.get()); }

void MakeWindow(WindowHarness& h) {
  h.window = std::make_unique<quorvex::Form1>(
      quorvex::WindowServices{.dialogs = h.dialogs, .hooks = h.hooks, .clock = h.clock, .files = &h.reader});
}

// The way the user does it: a right click on an empty area of the list, a click on the entry.
void SwitchTodayRulesFromMenu(WindowHarness& h) {
  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  const QWidget* viewport = h.window->Controls().liste->viewport();
  h.RightClickList(QPoint(viewport->width() / 2, viewport->height() - 5));
  QTRY_VERIFY(menu.isVisible());
  menu.TodayRulesAction().trigger();
  menu.close();
}


}  // namespace

class Form1AddressRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void entryStandsBesideDeepSearch();
  void startsAsStored_data();
  void startsAsStored();
  void switchAppliesFromTheNextDropAndShowsTheLetters();
  void badgesDoNotCoverEachOther();
  void rememberedInTheRealStore();
};

void Form1AddressRulesTest::entryStandsBesideDeepSearch() {
  WindowHarness h;
  const QList<QAction*> actions = h.window->Controls().listMenu->actions();
  const qsizetype deep = actions.indexOf(&h.window->Controls().listMenu->DeepSearchAction());
  QVERIFY(deep >= 0 && deep + 1 < actions.size());
  QAction* entry = actions[deep + 1];
  QCOMPARE(entry, &h.window->Controls().listMenu->TodayRulesAction());
  QCOMPARE(entry->text(), QStringLiteral("Heutige Adressregeln (.eu, .gov, neue Endungen, Umlaute, +)"));
  QVERIFY(entry->isCheckable());
  QVERIFY(!entry->isChecked());
}

void Form1AddressRulesTest::startsAsStored_data() {
  QTest::addColumn<bool>("stored");
  QTest::newRow("klassisch") << false;
  QTest::newRow("heute") << true;
}

void Form1AddressRulesTest::startsAsStored() {
  QFETCH(bool, stored);
  WindowHarness h;
  h.hooks.storedTodayRules = stored;
  MakeWindow(h);
  QCOMPARE(h.window->Controls().listMenu->TodayRulesAction().isChecked(), stored);
  QCOMPARE(BadgeShown(h), stored);
  QVERIFY(!h.window->Controls().deepSearchBadge->isVisibleTo(h.window.get()));
  QVERIFY(h.hooks.todayRulesSaved.empty());  // reading it back is no switch
  TempTree tree;
  QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("kontakte.txt"), kExamples)}));
  const QStringList classic{QStringLiteral("promo@blah.com"), QStringLiteral("ller@firma.de")};
  const QStringList today{QStringLiteral("taxforms@irs.gov"), QStringLiteral("notification+promo@blah.com"),
                          QStringLiteral("jürgen.müller@firma.de")};
  QCOMPARE(h.Rows(), stored ? today : classic);
}

// A drop under way goes on under the rules it began with; the switch counts from the next.
void Form1AddressRulesTest::switchAppliesFromTheNextDropAndShowsTheLetters() {
  WindowHarness h;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  TempTree tree;
  const QString file = tree.Write(QStringLiteral("kontakte.txt"), kExamples);
  const auto gate = h.reader.HoldRead(file.toStdString());
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({file});
  QTRY_VERIFY(gate->Reached());
  SwitchTodayRulesFromMenu(h);
  QCOMPARE(h.hooks.todayRulesSaved, std::vector<bool>{true});
  QVERIFY(BadgeShown(h));
  gate->Open();
  QVERIFY(handled.wait(10000));
  QCOMPARE(h.Rows(), (QStringList{QStringLiteral("promo@blah.com"), QStringLiteral("ller@firma.de")}));

  QVERIFY(h.DropPathsAndWait({file}));
  QCOMPARE(h.Rows(), (QStringList{QStringLiteral("taxforms@irs.gov"), QStringLiteral("notification+promo@blah.com"),
                                  QStringLiteral("jürgen.müller@firma.de"), QStringLiteral("promo@blah.com"),
                                  QStringLiteral("ller@firma.de")}));

  SwitchTodayRulesFromMenu(h);
  QCOMPARE(h.hooks.todayRulesSaved, (std::vector<bool>{true, false}));
  QVERIFY(!BadgeShown(h));
}

// Both badges stand side by side in the strip below the rows: they cover neither each other
// nor a row, the last one included, and the strip stays while either of them is shown.
void Form1AddressRulesTest::badgesDoNotCoverEachOther() {
  WindowHarness h;
  h.hooks.storedDeepSearch = true;
  h.hooks.storedTodayRules = true;
  MakeWindow(h);
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  TempTree tree;
  QByteArray many;
  for (int i = 0; i < 400; ++i) many += "nr" + QByteArray::number(i) + "@example.com ";
  QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("viele.txt"), many)}));
  quorvex::AddressListView& list = *h.window->Controls().liste;
  const QWidget& viewport = *list.viewport();
  QTRY_VERIFY(list.verticalScrollBar()->isVisible() || list.horizontalScrollBar()->isVisible());
  const QRect deep = h.window->Controls().deepSearchBadge->geometry();
  const QRect rules = h.window->Controls().todayRulesBadge->geometry();
  const QString where = QStringLiteral("deep %1,%2 %3x%4, rules %5,%6 %7x%8, rows %9,%10 %11x%12")
                            .arg(deep.x()).arg(deep.y()).arg(deep.width()).arg(deep.height())
                            .arg(rules.x()).arg(rules.y()).arg(rules.width()).arg(rules.height())
                            .arg(viewport.geometry().x()).arg(viewport.geometry().y())
                            .arg(viewport.geometry().width()).arg(viewport.geometry().height());
  QVERIFY2(!deep.intersects(rules), qPrintable(where));
  QVERIFY2(rules.right() < deep.left(), qPrintable(where));  // the rules' badge to the left
  for (const QRect& badge : {deep, rules}) {
    QVERIFY2(list.rect().contains(badge), qPrintable(where));
    QVERIFY2(!viewport.geometry().intersects(badge), qPrintable(where));
    QVERIFY2(badge.right() <= viewport.geometry().right(), qPrintable(where));  // not under the scroll bar
    QCOMPARE(list.childAt(badge.center()), nullptr);  // clicks go through to the list
  }
  const QModelIndex last = h.window->ListModel().index(h.window->ListModel().rowCount() - 1);
  list.scrollTo(last);
  QTRY_VERIFY(viewport.rect().contains(list.visualRect(last)));

  // One badge off: the other keeps its strip, at the right end; both off: the rows get it back.
  const int withStrip = viewport.height();
  h.window->Controls().listMenu->DeepSearchAction().trigger();
  QVERIFY(!h.window->Controls().deepSearchBadge->isVisibleTo(h.window.get()));
  QCOMPARE(viewport.height(), withStrip);
  const QRect alone = h.window->Controls().todayRulesBadge->geometry();
  QVERIFY(!viewport.geometry().intersects(alone));
  QCOMPARE(alone.right(), deep.right());
  h.window->Controls().listMenu->TodayRulesAction().trigger();
  QTRY_VERIFY(viewport.height() > withStrip);
}

// Over the real store: "Adressregeln" reads "heute" or "klassisch"; anything else is classic.
void Form1AddressRulesTest::rememberedInTheRealStore() {
  TempTree tree;
  const QString ini = tree.Write(QStringLiteral("Quorvex.conf"), "[General]\nAdressregeln=ja\n");
  quorvex::test::FakeDialogs dialogs;
  const quorvex::test::FixedClock clock;
  {
    const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
    WindowHarness h;
    h.window = std::make_unique<quorvex::Form1>(
        quorvex::WindowServices{.dialogs = dialogs, .hooks = *hooks, .clock = clock, .files = &h.reader});
    QVERIFY(!h.window->Controls().listMenu->TodayRulesAction().isChecked());
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    SwitchTodayRulesFromMenu(h);
    QCOMPARE(quorvex::QtSettingsStore(ini).FetchSetting(QStringLiteral("Adressregeln"), {}), QStringLiteral("heute"));
    h.window.reset();
  }
  const std::unique_ptr<quorvex::SupportHooks> hooks = HooksOverStore(ini);
  quorvex::Form1 next({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
  QVERIFY(next.Controls().listMenu->TodayRulesAction().isChecked());
  QVERIFY(next.Controls().todayRulesBadge->isVisibleTo(&next));
}

QTEST_MAIN(Form1AddressRulesTest)
#include "form1_address_rules_test.moc"
