// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Drops on the list: what is taken in, in which order, with which messages, and how the busy
// state and the end of the program behave while a worker runs.
#include <unistd.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "main_window/address_list_view.h"
#include "main_window/banner_picture.h"
#include "main_window/control_index.h"
#include "util/message_text.h"
#include "extraction/scanner.h"
#include "window_harness.h"

using quorvex::Dialogs;
using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

std::string Bytes(const QString& path) { return path.toStdString(); }

// Btn 0, 1, 5 off; 9, 10, 25 on.
const QString kListCommandsOff = QStringLiteral("000111");
const QString kAllOn = QStringLiteral("111111");

// Calls onShow whenever the watched widget is shown, whether its window is visible or not.
class ShowWatcher final : public QObject {
 public:
  explicit ShowWatcher(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShowToParent) onShow_();
    return false;
  }

 private:
  std::function<void()> onShow_;
};

}  // namespace

class Form1IntakeTest : public QObject {
  Q_OBJECT

 private slots:
  void dropOfTextIsRefused();
  void dropOfFilesAndFoldersInOrder();
  void refusedPathsAreNamedAndSkipped();
  void fileCountGoesOnAcrossDrops();
  void manyAddressesKeepTheirOrder();
  void busyStateDuringIntake();
  void filtersAreTakenPerFile();
  void dropsDuringWorkWaitTheirTurn();
  void waitingDropShowsSearchingAsItBegins();
  void readFailureAnswers_data();
  void readFailureAnswers();
  void readFailureCancelEndsProgram();
  void endWhileBusyAnsweredNo();
  void endWhileBusyAnsweredYesStopsPromptly();
  void closeBoxDuringIntakeStopsWorker();
};

void Form1IntakeTest::dropOfTextIsRefused() {
  WindowHarness h;
  QString statesWhileAsked;
  h.dialogs.whileOpen = [&](const DialogCall&) { statesWhileAsked = h.ButtonStates(); };
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  QMimeData text;
  text.setText(QStringLiteral("kunde@example.com"));
  h.Drop(text);
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Information),
           QStringList({"Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."}));
  QCOMPARE(statesWhileAsked, kAllOn);  // the busy state is never entered
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QCOMPARE(h.Rows(), QStringList());
  QCOMPARE(h.Panel(1), QString());

  // Web addresses are no file list either.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.com/kontakt.html"))});
  h.Drop(web);
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::Information), std::size_t{2});
}

void Form1IntakeTest::dropOfFilesAndFoldersInOrder() {
  WindowHarness h;
  TempTree tree;
  const QString single = tree.Write("single.txt", "first@example.com");
  // One file per folder level, so the walk's order does not depend on the listing order: the
  // folder's own file, then its subfolder's, then the subfolder's subfolder's.
  tree.Write("D/own.txt", "second@example.com");
  tree.Write("D/Sub/inner.txt", "third@example.com");
  tree.Write("D/Sub/Deeper/deepest.txt", "fourth@example.com");
  tree.Write("D/.hidden-folder/skipped.txt", "never@example.com");
  tree.Write("D/Sub/.profile", "nor@example.com");
  // Entries that cannot be examined are passed over without a box, and counted at the end: a
  // link to nothing, and a link to itself.
  QVERIFY(QFile::link(tree.Path("D/nowhere"), tree.Path("D/dangling.txt")));
  QVERIFY(::symlink("loop", tree.Path("D/Sub/loop").toLocal8Bit().constData()) == 0);
  QVERIFY(h.DropPathsAndWait({single, tree.Path("D")}));
  // New rows go to the top: the first address found is at the bottom.
  QCOMPARE(h.Rows(), QStringList({"fourth@example.com", "third@example.com", "second@example.com",
                                  "first@example.com"}));
  QCOMPARE(h.Panel(1), QStringLiteral("4 Einträge"));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 2 Einträge nicht lesbar, 2 versteckte Einträge übergangen."));
  QCOMPARE(h.ButtonStates(), kAllOn);
  QVERIFY(!h.window->FilteringBusy());
  QVERIFY(h.dialogs.calls.empty());
  // An empty folder scans nothing and still ends properly.
  QVERIFY(h.DropPathsAndWait({tree.MakeFolder("empty")}));
  QCOMPARE(h.Rows().size(), 4);
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
}

void Form1IntakeTest::refusedPathsAreNamedAndSkipped() {
  WindowHarness h;
  TempTree tree;
  const QString missing = tree.Path("gone.txt");
  const QString question = tree.Write("what?.txt", "hidden@example.com");
  const QString good = tree.Write("good.txt", "good@example.com");
  QStringList statusWhileAsked;
  h.dialogs.whileOpen = [&](const DialogCall&) { statusWhileAsked << h.ButtonStates(); };
  QVERIFY(h.DropPathsAndWait({missing, question, good}));
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Stop),
           QStringList({"Auf die Datei '" + missing +
                            "'\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt.",
                        "Der Verzeichnisname '" + question +
                            "'\renthält ungültige Zeichen und wird daher nicht berücksichtigt."}));
  QCOMPARE(statusWhileAsked, QStringList({kListCommandsOff, kListCommandsOff}));
  QCOMPARE(h.Rows(), QStringList({"good@example.com"}));
  QCOMPARE(h.ButtonStates(), kAllOn);

  // Every path refused: the commands still come back.
  QVERIFY(h.DropPathsAndWait({missing}));
  QCOMPARE(h.ButtonStates(), kAllOn);
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
}

void Form1IntakeTest::fileCountGoesOnAcrossDrops() {
  WindowHarness h;
  TempTree tree;
  QVERIFY(h.DropPathsAndWait({tree.Write("eins.txt", "a1@example.com")}));
  // The second drop: a file without "@" (not counted), then a folder whose second file is held
  // so that the status of the first can be seen.
  const QString none = tree.Write("ohne.txt", "kein at-zeichen");
  tree.Write("D/kunden-liste.txt", "a2@example.com");
  const QString held = tree.Write("D/Sub/held.txt", "a3@example.com");
  auto gate = h.reader.HoldRead(Bytes(held));
  h.DropPaths({none, tree.Path("D")});
  QTRY_VERIFY(gate->Reached());
  QTRY_COMPARE(h.Panel(2), QStringLiteral("Kunden-Liste.Txt wird gefiltert ... (Datei 2)"));
  QTRY_COMPARE(h.Rows(), QStringList({"a2@example.com", "a1@example.com"}));
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  gate->Open();
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.window->ScannedFileCount(), 3);
}

void Form1IntakeTest::manyAddressesKeepTheirOrder() {
  WindowHarness h;
  TempTree tree;
  QByteArray content;
  QStringList expected;
  const int count = 20000;  // several batches
  for (int i = 0; i < count; ++i) {
    const QString address = QStringLiteral("user%1@example.com").arg(i);
    content += address.toLatin1() + ' ';
    expected.prepend(address);
  }
  content += "user7@example.com user0@EXAMPLE.com";  // repeats add nothing
  QVERIFY(h.DropPathsAndWait({tree.Write("many.txt", content)}));
  QCOMPARE(h.Rows(), expected);
  QCOMPARE(h.Panel(1), QStringLiteral("%1 Einträge").arg(count));
}

void Form1IntakeTest::busyStateDuringIntake() {
  WindowHarness h;
  TempTree tree;
  const QString file = tree.Write("held.txt", "held@example.com");
  auto gate = h.reader.HoldRead(Bytes(file));
  h.DropPaths({file});
  QTRY_VERIFY(gate->Reached());
  QVERIFY(h.window->FilteringBusy());
  QCOMPARE(h.ButtonStates(), kListCommandsOff);
  // The rest of the window stays usable.
  const quorvex::Form1Controls& c = h.window->Controls();
  const QList<QWidget*> usable{c.outlookExport, c.filterChecks[0], c.filterChecks[1], c.liste, c.image1};
  for (QWidget* control : usable) {
    QVERIFY(control->isEnabled());
  }
  // Commands that change the list refuse to run, even when called directly.
  h.window->RunCommand(0);
  h.window->RunCommand(5);
  QVERIFY(h.dialogs.calls.empty());
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  gate->Open();
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.ButtonStates(), kAllOn);
  QCOMPARE(h.Rows(), QStringList({"held@example.com"}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
}

void Form1IntakeTest::filtersAreTakenPerFile() {
  WindowHarness h;
  TempTree tree;
  const QString first = tree.Write("1.txt", "a@x.de bb@y.com");
  const QString second = tree.Write("2.txt", "cc@z.de dd@w.com");
  auto gate = h.reader.HoldRead(Bytes(second));
  h.DropPaths({first, second});
  QTRY_VERIFY(gate->Reached());
  QTRY_COMPARE(h.Rows(), QStringList({"bb@y.com"}));  // "a@x.de" has a one-letter local part
  // Typed while the second file is being read, after the first was filtered: applies to the
  // second only.
  auto& check = *h.window->Controls().filterChecks[0];
  auto& text = *h.window->Controls().filterTexts[0];
  check.setChecked(true);
  QTest::keyClicks(&text, QStringLiteral("  .DE "));
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  gate->Open();
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows(), QStringList({"cc@z.de", "bb@y.com"}));
}

void Form1IntakeTest::dropsDuringWorkWaitTheirTurn() {
  WindowHarness h;
  TempTree tree;
  const QString first = tree.Write("first.txt", "first@example.com");
  const QString second = tree.Write("second.txt", "second@example.com");
  auto gate = h.reader.HoldRead(Bytes(first));
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({first});
  QTRY_VERIFY(gate->Reached());
  h.DropPaths({second});
  QMimeData text;
  text.setText(QStringLiteral("nur Text"));
  h.Drop(text);
  QTest::qWait(50);
  QCOMPARE(h.window->FilteringBusy(), true);
  QCOMPARE(h.reader.Reads(Bytes(second)), 0);
  QVERIFY(h.dialogs.calls.empty());
  gate->Open();
  QTRY_COMPARE(handled.count(), 3);
  QCOMPARE(h.Rows(), QStringList({"second@example.com", "first@example.com"}));
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::Information), std::size_t{1});
  QCOMPARE(h.ButtonStates(), kAllOn);
}

// A drop that had waited its turn began under the last drop's "Fertig." until the worker's
// first message arrived.
void Form1IntakeTest::waitingDropShowsSearchingAsItBegins() {
  WindowHarness h;
  TempTree tree;
  const QString first = tree.Write("first.txt", "first@example.com");
  const QString second = tree.Write("second.txt", "second@example.com");
  auto firstGate = h.reader.HoldRead(Bytes(first));
  auto secondGate = h.reader.HoldRead(Bytes(second));
  // The moment an intake begins its progress bar is shown, before any message of its worker
  // can have been taken.
  auto* bar = h.window->findChild<QProgressBar*>(QStringLiteral("SBAR_Progress"));
  QVERIFY(bar);
  QStringList statusAtStart;
  ShowWatcher watcher([&] { statusAtStart << h.Panel(2); });
  bar->installEventFilter(&watcher);
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);

  h.DropPaths({first});
  QTRY_VERIFY(firstGate->Reached());
  h.DropPaths({second});
  firstGate->Open();
  QTRY_VERIFY(secondGate->Reached());
  QCOMPARE(handled.count(), 1);
  const QString searching = QStringLiteral("Suche nach Dateien läuft ...");
  QCOMPARE(statusAtStart, QStringList({searching, searching}));
  QVERIFY(h.Panel(2) != QStringLiteral("Fertig."));
  secondGate->Open();
  QTRY_COMPARE(handled.count(), 2);
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
}

void Form1IntakeTest::readFailureAnswers_data() {
  QTest::addColumn<QList<int>>("answers");  // Dialogs::Answer values, in order
  QTest::addColumn<bool>("inFolder");       // the files of a walked folder are read ahead
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<int>("reads");
  const QStringList both{"next@example.com", "locked@example.com"};
  for (bool inFolder : {false, true}) {
    const char* where = inFolder ? " (Ordner)" : " (Dateien)";
    QTest::addRow("Ja, dann gelesen%s", where) << QList<int>{int(Dialogs::Answer::Yes)} << inFolder << both << 2;
    QTest::addRow("Ja, Ja, dann gelesen%s", where)
        << QList<int>{int(Dialogs::Answer::Yes), int(Dialogs::Answer::Yes)} << inFolder << both << 3;
    QTest::addRow("Nein: ausgelassen%s", where) << QList<int>{int(Dialogs::Answer::No)} << inFolder
                                                << QStringList{"next@example.com"} << 1;
  }
}

void Form1IntakeTest::readFailureAnswers() {
  QFETCH(QList<int>, answers);
  QFETCH(bool, inFolder);
  QFETCH(QStringList, rows);
  QFETCH(int, reads);
  WindowHarness h;
  TempTree tree;
  const QString locked = tree.Write("D/locked.txt", "locked@example.com");
  const QString next = tree.Write("D/Sub/next.txt", "next@example.com");
  h.reader.FailTimes(Bytes(locked), static_cast<int>(answers.size()), EACCES);
  for (int answer : answers) h.dialogs.yesNoCancelAnswers.push_back(static_cast<Dialogs::Answer>(answer));
  QVERIFY(h.DropPathsAndWait(inFolder ? QStringList{tree.Path("D")} : QStringList{locked, next}));
  const QString question = QString::fromStdString(quorvex::ReadFailureMessage(Bytes(locked)));
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNoCancel), QStringList(answers.size(), question));
  QVERIFY(question.contains(locked));
  QCOMPARE(h.reader.Reads(Bytes(locked)), reads);
  QCOMPARE(h.reader.Reads(Bytes(next)), 1);
  QCOMPARE(h.Rows(), rows);
  QCOMPARE(h.ButtonStates(), kAllOn);
}

void Form1IntakeTest::readFailureCancelEndsProgram() {
  WindowHarness h;
  TempTree tree;
  const QString locked = tree.Write("locked.txt", "locked@example.com");
  const QString next = tree.Write("next.txt", "next@example.com");
  h.reader.FailTimes(Bytes(locked), 1, EBUSY);
  h.dialogs.yesNoCancelAnswers.push_back(Dialogs::Answer::Cancel);
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  h.DropPaths({locked, next});
  QVERIFY(ended.wait(5000));
  QCOMPARE(h.hooks.saved, 1);
  QVERIFY(!h.window->isVisible());
  // Nothing after the cancelled file reached the list, no further question was asked, and
  // nothing is read any more.
  const int readsAtEnd = h.reader.Reads(Bytes(next));
  QTest::qWait(50);
  QCOMPARE(h.reader.Reads(Bytes(next)), readsAtEnd);
  QVERIFY(!h.Rows().contains(QStringLiteral("next@example.com")));
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::YesNoCancel), std::size_t{1});
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::YesNo), std::size_t{0});
}

void Form1IntakeTest::endWhileBusyAnsweredNo() {
  WindowHarness h;
  TempTree tree;
  const QString file = tree.Write("held.txt", "held@example.com");
  auto gate = h.reader.HoldRead(Bytes(file));
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  h.DropPaths({file});
  QTRY_VERIFY(gate->Reached());
  h.dialogs.yesNoAnswers.push_back(false);
  QTest::mouseClick(&h.Btn(9), Qt::LeftButton);
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNo),
           QStringList({"Warnung: Quorvex bearbeitet zurzeit Ihre Daten! Wollen Sie das Programm wirklich "
                        "jetzt schon beenden?"}));
  QCOMPARE(ended.count(), 0);
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  gate->Open();
  QVERIFY(handled.wait(5000));
  QCOMPARE(h.Rows(), QStringList({"held@example.com"}));
  QCOMPARE(h.hooks.saved, 0);
}

void Form1IntakeTest::endWhileBusyAnsweredYesStopsPromptly() {
  WindowHarness h;
  TempTree tree;
  QStringList files;
  for (int i = 0; i < 2000; ++i) {
    files << tree.Write(QStringLiteral("f/%1.txt").arg(i), QStringLiteral("u%1@example.com").arg(i).toLatin1());
  }
  h.reader.SlowDownEachRead(2);  // about four seconds for the whole folder
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  h.DropPaths({tree.Path("f")});
  QTRY_VERIFY(h.Rows().size() >= 3);
  h.dialogs.yesNoAnswers.push_back(true);
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(&h.Btn(9), Qt::LeftButton);
  QCOMPARE(ended.count(), 1);  // the worker was stopped and joined before the window closed
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(h.hooks.saved, 1);
  QVERIFY(!h.window->isVisible());
  int readsAtEnd = 0;
  for (const QString& file : files) readsAtEnd += h.reader.Reads(Bytes(file));
  QTest::qWait(50);
  int readsLater = 0;
  for (const QString& file : files) readsLater += h.reader.Reads(Bytes(file));
  QCOMPARE(readsLater, readsAtEnd);
  QVERIFY(readsAtEnd < files.size());
}

void Form1IntakeTest::closeBoxDuringIntakeStopsWorker() {
  WindowHarness h;
  TempTree tree;
  const QString file = tree.Write("held.txt", "held@example.com");
  const QString later = tree.Write("later.txt", "later@example.com");
  auto gate = h.reader.HoldRead(Bytes(file));
  h.window->show();
  h.DropPaths({file, later});
  QTRY_VERIFY(gate->Reached());
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  // The close box asks as "&Ende" does; answered Yes, it ends. The held read finishes on its
  // own a little later, as a real one would; closing waits for it and reads nothing more.
  h.dialogs.yesNoAnswers.push_back(true);
  std::thread finishRead([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate->Open();
  });
  h.window->close();
  finishRead.join();
  QCOMPARE(ended.count(), 1);
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::YesNo), std::size_t{1});
  QCOMPARE(h.hooks.saved, 1);
  // The worker is gone: nothing is read any more, and nothing after the held file was shown.
  const int readsAtEnd = h.reader.Reads(Bytes(later));
  QTest::qWait(50);
  QCOMPARE(h.reader.Reads(Bytes(later)), readsAtEnd);
  QVERIFY(!h.Rows().contains(QStringLiteral("later@example.com")));
}

QTEST_MAIN(Form1IntakeTest)
#include "form1_intake_test.moc"
