// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Where each address was found, in the window: the list's context menu on a real right click,
// the sources kept through deleting, clearing and the arrangements, and the list saved with
// its sources, read back by Python's CSV reader.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTest>

#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/list_menu.h"
#include "window_harness.h"

using quorvex::AddressListModel;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

// address -> where the list says it was found, for every row.
QMap<QString, QString> Sources(const WindowHarness& h) {
  QMap<QString, QString> sources;
  const AddressListModel& model = h.window->ListModel();
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex index = model.index(row);
    sources.insert(index.data().toString(), index.data(AddressListModel::kSourcePathRole).toString());
  }
  return sources;
}

QStringList MarkedRows(const WindowHarness& h) {
  QStringList marked;
  const std::vector<bool> flags = h.window->Controls().liste->MarkedRows();
  const QStringList rows = h.Rows();
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) marked << rows[static_cast<int>(i)];
  }
  return marked;
}

// The file parsed by Python's csv module, strictly: every record as a list of fields.
QList<QStringList> ReadCsvWithPython(const QString& path) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                               "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    qWarning("python3: %s", python.readAllStandardError().constData());
    return {};
  }
  QList<QStringList> records;
  for (const QJsonValue& record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    QStringList fields;
    for (const QJsonValue& field : record.toArray()) fields << field.toString();
    records << fields;
  }
  return records;
}

}  // namespace

class Form1SourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::clipboard()->setText(QString()); }
  void contextMenuOnARow();
  void rightClickKeepsMarkedRowsMarked();
  void sourcesSurviveListChanges();
  void savesSourcesCsv_data();
  void savesSourcesCsv();
};

void Form1SourcesTest::contextMenuOnARow() {
  WindowHarness h;
  TempTree tree;
  const QString first = tree.Write("ablage/kunden.txt", "anna@example.com");
  const QString second = tree.Write("ablage/unter/brief.txt", "bert@example.de");
  QVERIFY(h.DropPathsAndWait({tree.Path("ablage")}));
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));

  quorvex::ListMenu& menu = *h.window->Controls().listMenu;
  h.RightClickList(h.RowCentre(QStringLiteral("bert@example.de")));
  QTRY_VERIFY(menu.isVisible());
  QCOMPARE(MarkedRows(h), QStringList{QStringLiteral("bert@example.de")});
  QVERIFY(menu.ShowSourceFolderAction().isEnabled());
  menu.ShowSourceFolderAction().trigger();
  QCOMPARE(h.hooks.shownFolders, QStringList{tree.Path("ablage/unter")});
  menu.CopySourceAction().trigger();
  QCOMPARE(QApplication::clipboard()->text(), second);
  menu.close();

  h.RightClickList(h.RowCentre(QStringLiteral("anna@example.com")));
  QTRY_VERIFY(menu.isVisible());
  menu.CopySourceAction().trigger();
  QCOMPARE(QApplication::clipboard()->text(), first);
  menu.close();
}

// Right-clicking a row among several marked ones must not take away the others' marks: the
// next delete would remove less than the user marked.
void Form1SourcesTest::rightClickKeepsMarkedRowsMarked() {
  WindowHarness h;
  TempTree tree;
  QVERIFY(h.DropPathsAndWait({tree.Write("a.txt", "eins@example.com zwei@example.com drei@example.com")}));
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  h.window->Controls().liste->selectAll();
  h.RightClickList(h.RowCentre(QStringLiteral("zwei@example.com")));
  QTRY_VERIFY(h.window->Controls().listMenu->isVisible());
  QCOMPARE(MarkedRows(h).size(), 3);
  h.window->Controls().listMenu->close();
}

void Form1SourcesTest::sourcesSurviveListChanges() {
  WindowHarness h;
  TempTree tree;
  const QString a = tree.Write("a/a.txt", "a1@example.com a2@example.com");
  const QString b = tree.Write("b/b.txt", "b1@example.com b2@example.com");
  QVERIFY(h.DropPathsAndWait({a, b}));
  QMap<QString, QString> expected{{"a1@example.com", a}, {"a2@example.com", a}, {"b1@example.com", b},
                                  {"b2@example.com", b}};
  QCOMPARE(Sources(h), expected);

  for (int arrangement = 0; arrangement < 3; ++arrangement) {
    h.window->NextArrangement();
    QCOMPARE(Sources(h), expected);
  }

  // Deleting shifts the rows behind the deleted ones and sorts them; each keeps its own source.
  h.window->Controls().liste->setCurrentIndex(h.window->ListModel().index(static_cast<int>(h.Rows().indexOf("a2@example.com"))));
  h.window->RunCommand(1);
  expected.remove("a2@example.com");
  QCOMPARE(Sources(h), expected);

  // Sorted now: new rows are merged in among the old; a repeat keeps where it was first found.
  const QString c = tree.Write("c/c.txt", "b1@example.com a3@example.com c1@example.com");
  QVERIFY(h.DropPathsAndWait({c}));
  expected.insert("a3@example.com", c);
  expected.insert("c1@example.com", c);
  QCOMPARE(Sources(h), expected);

  // A cleared list forgets: the same address is now found where it is found next.
  h.window->RunCommand(0);
  QVERIFY(Sources(h).isEmpty());
  QVERIFY(h.DropPathsAndWait({c}));
  QCOMPARE(Sources(h), (QMap<QString, QString>{{"b1@example.com", c}, {"a3@example.com", c}, {"c1@example.com", c}}));
}

void Form1SourcesTest::savesSourcesCsv_data() {
  QTest::addColumn<bool>("outlookExport");
  // The check box decides only between the first type's two forms; this type ignores it.
  QTest::newRow("option clear") << false;
  QTest::newRow("option ticked") << true;
}

void Form1SourcesTest::savesSourcesCsv() {
  QFETCH(bool, outlookExport);
  WindowHarness h;
  TempTree tree;
  // Folder names that need quoting: a comma, a double quote, a line break.
  const QString awkward = tree.Write("Kunden, \"alt\"\nneu/liste.txt", "anna@example.com bert@example.de");
  const QString plain = tree.Write("plain.txt", "carla@example.org");
  QVERIFY(h.DropPathsAndWait({awkward, plain}));
  h.window->Controls().outlookExport->setChecked(outlookExport);
  const QString target = tree.Path("fundstellen");  // no extension added
  h.dialogs.saveAnswers.push_back({target, 1});
  h.window->RunCommand(5);
  QVERIFY(h.dialogs.Texts(quorvex::test::DialogCall::Kind::Stop).isEmpty());
  QVERIFY(QFileInfo::exists(target));

  QList<QStringList> expected{{"E-Mail-Adresse", "Datei", "Enthalten in"}};
  const QMap<QString, QString> sources{
      {"anna@example.com", awkward}, {"bert@example.de", awkward}, {"carla@example.org", plain}};
  for (const QString& row : h.Rows()) expected << QStringList{row, sources.value(row), QString()};
  QCOMPARE(expected.size(), 4);
  QCOMPARE(ReadCsvWithPython(target), expected);
}

QTEST_MAIN(Form1SourcesTest)
#include "form1_sources_test.moc"
