// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Saving the list through the save dialog: name, content, busy state and failures.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>

#include "util/file_io.h"
#include "util/paths.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Three rows; the list shows them newest first.
void FillThreeRows(WindowHarness& h, const TempTree& tree) {
  QVERIFY(h.DropPathsAndWait({tree.Write("in.txt", "one@example.com two@example.de three@example.org")}));
  QCOMPARE(h.Rows(), QStringList({"three@example.org", "two@example.de", "one@example.com"}));
}

}  // namespace

class Form1ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void savesTextOrCsv_data();
  void savesTextOrCsv();
  void savesTheAddressBookTypes_data();
  void savesTheAddressBookTypes();
  void savesNamesFoundInADrop();
  void modeIsReadAgainAfterTheDialog();
  void emptyList_data();
  void emptyList();
  void cancellingWritesNothing();
  void replacesAnExistingFileWithoutAsking();
  void failedSaveKeepsListAndSaysWhy();
  void dropDuringSaveWaitsForIt();
};

void Form1ExportTest::savesTextOrCsv_data() {
  QTest::addColumn<bool>("csv");
  QTest::addColumn<QString>("proposedName");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("text") << false << "e-Mail-Adressen (05.07.2004 10-24-33).txt"
                        << QByteArray("three@example.org\r\ntwo@example.de\r\none@example.com\r\n");
  QTest::newRow("csv") << true << "e-Mail-Adressen (05.07.2004 10-24-33).csv"
                       << QByteArray("E-Mail-Adresse\r\nthree@example.org\r\ntwo@example.de\r\none@example.com\r\n");
}

void Form1ExportTest::savesTextOrCsv() {
  QFETCH(bool, csv);
  QFETCH(QString, proposedName);
  QFETCH(QByteArray, bytes);
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  h.window->Controls().outlookExport->setChecked(csv);
  const QString target = tree.Path("ohne-endung");  // used as typed: no extension added
  h.dialogs.saveAnswers.push_back({target});
  QString statesWhileAsked;
  bool savingWhileAsked = false;
  h.dialogs.whileOpen = [&](const DialogCall&) {
    statesWhileAsked = h.ButtonStates();
    savingWhileAsked = h.window->SavingBusy();
  };
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);

  QCOMPARE(h.dialogs.calls.size(), std::size_t{1});
  const DialogCall& asked = h.dialogs.calls.front();
  QCOMPARE(asked.kind, DialogCall::Kind::SaveFileName);
  QCOMPARE(asked.text, QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."));
  QCOMPARE(asked.fileTypes, QStringList({"Alle Dateien (*.*)", "CSV mit Fundstellen (*.csv)", "CSV mit Namen (*.csv)",
                                         "vCard (*.vcf)"}));
  QCOMPARE(asked.proposedPath, QString::fromStdString(quorvex::ProgramFolder()) + proposedName);
  QCOMPARE(statesWhileAsked, QStringLiteral("000111"));
  QVERIFY(savingWhileAsked);

  QCOMPARE(ReadBytes(target), bytes);
  QVERIFY(!h.window->SavingBusy());
  QCOMPARE(h.ButtonStates(), QStringLiteral("111111"));
  QCOMPARE(h.Rows().size(), 3);
}

// The further file types write their own format whatever the check box says.
void Form1ExportTest::savesTheAddressBookTypes_data() {
  QTest::addColumn<int>("fileType");
  QTest::addColumn<bool>("csv");
  QTest::addColumn<QByteArray>("bytes");
  const QByteArray names("Name,E-Mail-Adresse\r\n,three@example.org\r\n,two@example.de\r\n,one@example.com\r\n");
  QByteArray cards;
  for (const char* address : {"three@example.org", "two@example.de", "one@example.com"}) {
    cards += QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:") + address + "\r\nN:;;;;\r\nEMAIL:" + address +
             "\r\nEND:VCARD\r\n";
  }
  QTest::newRow("names, option clear") << 2 << false << names;
  QTest::newRow("names, option ticked") << 2 << true << names;
  QTest::newRow("vCard, option clear") << 3 << false << cards;
  QTest::newRow("vCard, option ticked") << 3 << true << cards;
}

void Form1ExportTest::savesTheAddressBookTypes() {
  QFETCH(int, fileType);
  QFETCH(bool, csv);
  QFETCH(QByteArray, bytes);
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  h.window->Controls().outlookExport->setChecked(csv);
  const QString target = tree.Path("adressbuch");
  h.dialogs.saveAnswers.push_back({target, fileType});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QVERIFY(h.dialogs.Texts(quorvex::test::DialogCall::Kind::Stop).isEmpty());
  QCOMPARE(ReadBytes(target), bytes);
}

// The window keeps the names a drop finds, for the types that write them.
void Form1ExportTest::savesNamesFoundInADrop() {
  WindowHarness h;
  TempTree tree;
  QVERIFY(h.DropPathsAndWait({tree.Write("post.eml", "From: Max Mustermann <max@example.com>\r\nTo: eva@example.de\r\n")}));
  const QString target = tree.Path("namen.csv");
  h.dialogs.saveAnswers.push_back({target, 2});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QCOMPARE(ReadBytes(target), QByteArray("Name,E-Mail-Adresse\r\n,eva@example.de\r\nMax Mustermann,max@example.com\r\n"));
}

void Form1ExportTest::modeIsReadAgainAfterTheDialog() {
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  const QString target = tree.Path("list.txt");
  h.dialogs.saveAnswers.push_back({target});
  // The option is ticked while the dialog is open: the proposal was text, the content is CSV.
  h.dialogs.whileOpen = [&](const DialogCall&) { h.window->Controls().outlookExport->setChecked(true); };
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QVERIFY(h.dialogs.calls.front().proposedPath.endsWith(QStringLiteral(".txt")));
  QVERIFY(ReadBytes(target).startsWith("E-Mail-Adresse\r\n"));
}

void Form1ExportTest::emptyList_data() {
  QTest::addColumn<bool>("csv");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("text") << false << QByteArray();
  QTest::newRow("csv") << true << QByteArray("E-Mail-Adresse\r\n");
}

void Form1ExportTest::emptyList() {
  QFETCH(bool, csv);
  QFETCH(QByteArray, bytes);
  WindowHarness h;
  TempTree tree;
  h.window->Controls().outlookExport->setChecked(csv);
  h.dialogs.saveAnswers.push_back({tree.Path("leer")});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QVERIFY(QFileInfo::exists(tree.Path("leer")));
  QCOMPARE(ReadBytes(tree.Path("leer")), bytes);
}

void Form1ExportTest::cancellingWritesNothing() {
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  const QStringList before = QDir(tree.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);  // the fake dialog is cancelled
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::SaveFileName), std::size_t{1});
  QCOMPARE(h.dialogs.calls.size(), std::size_t{1});  // no message either
  QCOMPARE(QDir(tree.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
  QVERIFY(!h.window->SavingBusy());
  QCOMPARE(h.ButtonStates(), QStringLiteral("111111"));
}

void Form1ExportTest::replacesAnExistingFileWithoutAsking() {
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  const QString target = tree.Write("alt.txt", QByteArray(5000, 'x'));
  QFile::setPermissions(target, QFileDevice::ReadOwner);
  h.dialogs.saveAnswers.push_back({target});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QCOMPARE(h.dialogs.calls.size(), std::size_t{1});
  QCOMPARE(ReadBytes(target), QByteArray("three@example.org\r\ntwo@example.de\r\none@example.com\r\n"));
}

void Form1ExportTest::failedSaveKeepsListAndSaysWhy() {
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  const QString target = tree.Path("fehlt/liste.txt");  // the folder does not exist
  h.dialogs.saveAnswers.push_back({target});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  const QStringList stops = h.dialogs.Texts(DialogCall::Kind::Stop);
  QCOMPARE(stops.size(), 1);
  QVERIFY2(stops.front().contains(QStringLiteral("'") + target + QStringLiteral("'\r")), qPrintable(stops.front()));
  QVERIFY2(stops.front().contains(QString::fromStdString(quorvex::DescribeErrorNumber(ENOENT))),
           qPrintable(stops.front()));
  QVERIFY(!QFileInfo::exists(target));
  QCOMPARE(h.Rows(), QStringList({"three@example.org", "two@example.de", "one@example.com"}));
  QVERIFY(!h.window->SavingBusy());
  QCOMPARE(h.ButtonStates(), QStringLiteral("111111"));
}

void Form1ExportTest::dropDuringSaveWaitsForIt() {
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  const QString later = tree.Write("later.txt", "later@example.com");
  const QString target = tree.Path("saved.txt");
  h.dialogs.saveAnswers.push_back({target});
  h.dialogs.whileOpen = [&](const DialogCall&) {
    h.DropPaths({later});
    QTest::qWait(50);  // the event loop runs while the dialog is open
    QCOMPARE(h.reader.Reads(later.toStdString()), 0);
  };
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QVERIFY(!ReadBytes(target).contains("later"));
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows().front(), QStringLiteral("later@example.com"));
}

QTEST_MAIN(Form1ExportTest)
#include "form1_export_test.moc"
