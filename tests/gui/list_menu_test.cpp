// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The list's context menu on its own: which entries a row allows, what they hand on, and the
// deep-search switch.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "extraction/address_batch.h"
#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/list_menu.h"

using quorvex::AddressBatch;
using quorvex::AddressListModel;
using quorvex::AddressListView;
using quorvex::ListMenu;

namespace {

const QString kUntouched = QStringLiteral("(unberührt)");

// A list of three rows, top to bottom: one found in a zip's member, one in a file itself,
// and one of unknown source.
struct MenuOnList {
  AddressListModel model;
  AddressListView list;
  ListMenu* menu = nullptr;

  MenuOnList() {
    list.setModel(&model);
    list.resize(400, 200);
    menu = new ListMenu(list);
    model.AddAddresses(std::vector<std::string>{"ohne@example.com"});
    AddressBatch file;
    file.Append("datei@example.com");
    model.AddAddresses(file, "/ablage/kunden, alt/liste.txt");
    AddressBatch zip;
    zip.Append("mitglied@example.com", zip.AddMember("brief.docx \u203a word/document.xml"));
    model.AddAddresses(zip, "/ablage/paket.zip");
    model.ShowAdded();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
  }

  QPoint RowCentre(const QString& address) const {
    for (int row = 0; row < model.rowCount(); ++row) {
      if (model.index(row).data().toString() == address) return list.visualRect(model.index(row)).center();
    }
    qFatal("no row %s", qPrintable(address));
  }

  // Below the last row: no row there.
  QPoint EmptyArea() const { return QPoint(list.viewport()->width() - 5, list.viewport()->height() - 5); }
};

}  // namespace

class ListMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::clipboard()->setText(kUntouched); }
  void entriesFollowTheRow_data();
  void entriesFollowTheRow();
  void rowGoneWhileOpen();
  void deepSearchSwitch();
};

void ListMenuTest::entriesFollowTheRow_data() {
  QTest::addColumn<QString>("row");  // empty: an empty area of the list
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("copied");
  QTest::newRow("file itself") << "datei@example.com" << true << "/ablage/kunden, alt"
                               << "/ablage/kunden, alt/liste.txt";
  QTest::newRow("member chain") << "mitglied@example.com" << true << "/ablage"
                                << "/ablage/paket.zip \u203a brief.docx \u203a word/document.xml";
  QTest::newRow("no source") << "ohne@example.com" << false << "" << kUntouched;
  QTest::newRow("empty area") << "" << false << "" << kUntouched;
}

void ListMenuTest::entriesFollowTheRow() {
  QFETCH(QString, row);
  QFETCH(bool, enabled);
  QFETCH(QString, folder);
  QFETCH(QString, copied);
  MenuOnList m;
  QSignalSpy folders(m.menu, &ListMenu::sourceFolderRequested);
  m.menu->OpenAt(row.isEmpty() ? m.EmptyArea() : m.RowCentre(row));
  QTRY_VERIFY(m.menu->isVisible());
  QCOMPARE(m.menu->ShowSourceFolderAction().isEnabled(), enabled);
  QCOMPARE(m.menu->CopySourceAction().isEnabled(), enabled);
  QVERIFY(m.menu->DeepSearchAction().isEnabled());

  m.menu->ShowSourceFolderAction().trigger();
  m.menu->CopySourceAction().trigger();
  QCOMPARE(folders.size(), enabled ? 1 : 0);
  if (enabled) QCOMPARE(folders.front().front().toString(), folder);
  QCOMPARE(QApplication::clipboard()->text(), copied);
}

// The menu stays open while an intake goes on; once its row is gone, its entries do nothing.
void ListMenuTest::rowGoneWhileOpen() {
  MenuOnList m;
  QSignalSpy folders(m.menu, &ListMenu::sourceFolderRequested);
  m.menu->OpenAt(m.RowCentre(QStringLiteral("datei@example.com")));
  QTRY_VERIFY(m.menu->isVisible());
  m.model.Clear();
  m.menu->ShowSourceFolderAction().trigger();
  m.menu->CopySourceAction().trigger();
  QCOMPARE(folders.size(), 0);
  QCOMPARE(QApplication::clipboard()->text(), kUntouched);
}

void ListMenuTest::deepSearchSwitch() {
  MenuOnList m;
  QSignalSpy switched(m.menu, &ListMenu::deepSearchSwitched);
  QAction& deep = m.menu->DeepSearchAction();
  QVERIFY(deep.isCheckable());
  QVERIFY(!deep.isChecked());
  // Showing the state as it is tells nobody; only the user's switch is news.
  m.menu->ShowDeepSearch(true);
  QVERIFY(deep.isChecked());
  QCOMPARE(switched.size(), 0);
  deep.trigger();
  deep.trigger();
  QCOMPARE(switched.size(), 2);
  QCOMPARE(switched.at(0).front().toBool(), false);
  QCOMPARE(switched.at(1).front().toBool(), true);
  QVERIFY(deep.isChecked());
}

QTEST_MAIN(ListMenuTest)
#include "list_menu_test.moc"
