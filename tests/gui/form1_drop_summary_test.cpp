// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The end of a drop says what it passed over: folders it could not read, hidden entries, and,
// with deep search off, the files deep search would have decoded. Runs without root
// (without_root.h), so a locked folder is really refused.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "main_window/drop_summary.h"
#include "main_window/list_menu.h"
#include "main_window/status_line.h"
#include "window_harness.h"
#include "without_root.h"

using quorvex::DropSummary;
using quorvex::test::ScopedPermissions;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

std::string Bytes(const QString& path) { return path.toStdString(); }

QString ToolTip(const WindowHarness& h) { return h.window->Controls().sbar->Panel(2).toolTip(); }

const QString kPackedHint = QStringLiteral(
    " mit gepacktem Inhalt (Office, PDF, Archiv) – Tiefensuche im Kontextmenü der Liste.");

}  // namespace

class Form1DropSummaryTest : public QObject {
  Q_OBJECT

 private slots:
  void unreadableFoldersAndHiddenEntries();
  void packedFilesWithDeepSearchOff();
  void summaryTexts_data();
  void summaryTexts();
};

void Form1DropSummaryTest::unreadableFoldersAndHiddenEntries() {
  WindowHarness h;
  TempTree tree;
  tree.Write(QStringLiteral("D/liste.txt"), "kunde@example.com");
  tree.Write(QStringLiteral("D/zu1/geheim.txt"), "geheim@example.com");
  tree.Write(QStringLiteral("D/Unter/zu2/geheim.txt"), "geheim2@example.com");
  tree.Write(QStringLiteral("D/.bashrc"), "versteckt@example.com");
  tree.Write(QStringLiteral("D/.cache/viel/a.txt"), "a1@example.com");
  tree.Write(QStringLiteral("D/Unter/frage?.txt"), "frage@example.com");
  const ScopedPermissions locked1(Bytes(tree.Path(QStringLiteral("D/zu1"))), 0);
  const ScopedPermissions locked2(Bytes(tree.Path(QStringLiteral("D/Unter/zu2"))), 0);
  QVERIFY(quorvex::test::ReadIsRefused(Bytes(tree.Path(QStringLiteral("D/zu1")))));

  QVERIFY(h.DropPathsAndWait({tree.Path(QStringLiteral("D"))}));
  QCOMPARE(h.Rows(), QStringList{QStringLiteral("kunde@example.com")});
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 2 Verzeichnisse nicht lesbar, 3 versteckte Einträge übergangen."));
  const QString tip = ToolTip(h);
  QVERIFY2(tip.startsWith(h.Panel(2)), qPrintable(tip));
  QVERIFY2(tip.contains(QStringLiteral("Nicht lesbar: ") + tree.Path(QStringLiteral("D/zu1"))), qPrintable(tip));
  QVERIFY2(tip.contains(QStringLiteral("Nicht lesbar: ") + tree.Path(QStringLiteral("D/Unter/zu2"))), qPrintable(tip));
  QVERIFY(h.dialogs.calls.empty());  // counted, never asked about

  // The next drop starts counting afresh.
  QVERIFY(h.DropPathsAndWait({tree.Path(QStringLiteral("D/liste.txt"))}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QVERIFY(ToolTip(h).isEmpty());
}

void Form1DropSummaryTest::packedFilesWithDeepSearchOff() {
  WindowHarness h;
  TempTree tree;
  const QString zip = tree.Write(QStringLiteral("M/paket.zip"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x'));
  const QString pdf = tree.Write(QStringLiteral("M/brief.pdf"), "%PDF-1.4\n1 0 obj\n");
  tree.Write(QStringLiteral("M/liste.txt"), "kunde@example.com");
  QVERIFY(h.DropPathsAndWait({tree.Path(QStringLiteral("M"))}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 2 Dateien") + kPackedHint);
  QVERIFY(ToolTip(h).contains(QStringLiteral("Gepackter Inhalt: ") + zip));
  QVERIFY(ToolTip(h).contains(QStringLiteral("Gepackter Inhalt: ") + pdf));

  // With deep search on they are decoded, and nothing is hinted at.
  h.window->Controls().listMenu->DeepSearchAction().trigger();
  QVERIFY(h.DropPathsAndWait({tree.Path(QStringLiteral("M/liste.txt"))}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
}

void Form1DropSummaryTest::summaryTexts_data() {
  // 0 unreadable folder, 1 unreadable entry, 2 packed, 3 notice, 4 three addresses blocked, one twice
  QTest::addColumn<QList<int>>("events");
  QTest::addColumn<int>("passedOver");
  QTest::addColumn<bool>("stopped");
  QTest::addColumn<QString>("status");
  QTest::newRow("nichts") << QList<int>{} << 0 << false << QStringLiteral("Fertig.");
  QTest::newRow("nichts, abgebrochen") << QList<int>{} << 0 << true << QStringLiteral("Abgebrochen.");
  QTest::newRow("je eins") << QList<int>{0, 1, 3} << 1 << false
                           << QStringLiteral("Fertig. 1 Verzeichnis nicht lesbar, 1 Eintrag nicht lesbar, "
                                             "1 versteckter Eintrag übergangen, 1 Hinweis der Tiefensuche.");
  QTest::newRow("eine gepackte Datei") << QList<int>{2} << 0 << false
                                       << QStringLiteral("Fertig. 1 Datei") + kPackedHint;
  QTest::newRow("Sperrliste") << QList<int>{4, 4} << 0 << false
                              << QStringLiteral("Fertig. 2 Adressen der Sperrliste übergangen.");
  QTest::newRow("Sperrliste und anderes") << QList<int>{0, 4} << 0 << true
                                          << QStringLiteral("Abgebrochen. 1 Verzeichnis nicht lesbar, "
                                                            "2 Adressen der Sperrliste übergangen.");
  QTest::newRow("abgebrochen, mit Zahlen über tausend") << QList<int>{0, 0} << 12345 << true
                                       << QStringLiteral("Abgebrochen. 2 Verzeichnisse nicht lesbar, "
                                                         "12.345 versteckte Einträge übergangen.");
}

void Form1DropSummaryTest::summaryTexts() {
  QFETCH(QList<int>, events);
  QFETCH(int, passedOver);
  QFETCH(bool, stopped);
  QFETCH(QString, status);
  DropSummary summary;
  summary.NoteNotice("alt");
  summary.Clear();  // a new drop forgets the last one's
  const quorvex::WalkProblem folder{quorvex::WalkProblemKind::FolderUnlistable, "/a/zu", 13};
  const quorvex::WalkProblem entry{quorvex::WalkProblemKind::EntryUnreadable, "/a/link", 2};
  quorvex::AddressBatch blocked;
  for (const char* address : {"max@firma.de", "info@firma.de", "max@firma.de"}) blocked.Append(address);
  for (int kind : events) {
    switch (kind) {
      case 0:
        summary.Note(quorvex::WalkProblemEvent{folder});
        break;
      case 2:
        summary.Note(quorvex::PackedEvent{"/a/paket.zip"});
        break;
      case 3:
        summary.NoteNotice("Tiefensuche: kaputt");
        break;
      case 4:
        summary.Note(quorvex::BlockedEvent{"/a/paket.zip", blocked});
        break;
      default:
        summary.Note(quorvex::WalkProblemEvent{entry});
        break;
    }
  }
  const std::vector<std::string> noFiles;
  summary.Note(quorvex::WalkedEvent{noFiles, static_cast<std::size_t>(passedOver)});
  QCOMPARE(summary.StatusText(stopped), status);
  // What the block list kept out is said in full by the status text: no tooltip for it alone.
  QCOMPARE(summary.ToolTip(stopped).isEmpty(), events.count(4) == events.size() && passedOver == 0);
}

int main(int argc, char** argv) {
  return quorvex::test::RunWithoutRoot({}, [&] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Form1DropSummaryTest test;
    return QTest::qExec(&test, argc, argv);
  });
}

#include "form1_drop_summary_test.moc"
