// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window against real files that refuse it: entries without permission inside a dropped
// folder and dropped directly, and saves that cannot succeed. The program gives up root first
// (see without_root.h), so every refusal here is the system's own.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <memory>
#include <string>

#include "extraction/scanner.h"
#include "util/file_io.h"
#include "window_harness.h"
#include "without_root.h"

using quorvex::Dialogs;
using quorvex::test::DialogCall;
using quorvex::test::ScopedPermissions;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;
using Reading = quorvex::test::WindowHarness::Reading;

namespace {

// Btn 0, 1, 5 off; 9, 10, 25 on.
const QString kListCommandsOff = QStringLiteral("000111");
const QString kAllOn = QStringLiteral("111111");

const QByteArray kOldList = "alte@beispiel.de\r\n";
const QByteArray kSavedList = "three@example.org\r\ntwo@example.de\r\none@example.com\r\n";

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}

QString ReadFailureQuestion(const QString& path) {
  return QString::fromStdString(quorvex::ReadFailureMessage(Bytes(path)));
}

// Every intake row runs twice: reading through the test's reader, and as the program reads,
// with its own readers running ahead of the files' turns.
const char* ReadingName(bool realFiles) { return realFiles ? "wie das Programm" : "über den Leser des Tests"; }

void AddReadingColumn() { QTest::addColumn<bool>("realFiles"); }

void AddReadingRows() {
  AddReadingColumn();
  for (bool realFiles : {false, true}) QTest::newRow(ReadingName(realFiles)) << realFiles;
}

Reading ReadingOf(bool realFiles) { return realFiles ? Reading::RealFiles : Reading::Scripted; }

// Three rows; the list shows them newest first.
void FillThreeRows(WindowHarness& h, const TempTree& tree) {
  QVERIFY(h.DropPathsAndWait({tree.Write("in.txt", "one@example.com two@example.de three@example.org")}));
  QCOMPARE(h.Rows(), QStringList({"three@example.org", "two@example.de", "one@example.com"}));
}

// Fills the small file system up to its last block; takes the files away again at the end.
class FilledFileSystem {
 public:
  explicit FilledFileSystem(const QString& root) : root_(root) {
    QFile old(root_ + QStringLiteral("/liste.txt"));
    filled_ = old.open(QIODevice::WriteOnly) && old.write(kOldList) == kOldList.size() && old.flush();
    old.close();
    QFile filler(root_ + QStringLiteral("/fueller"));
    filled_ = filled_ && filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray block(4096, 'f');
    while (filled_ && filler.write(block) == block.size()) {
    }
  }
  ~FilledFileSystem() {
    QFile::remove(root_ + QStringLiteral("/fueller"));
    QFile::remove(root_ + QStringLiteral("/liste.txt"));
  }
  FilledFileSystem(const FilledFileSystem&) = delete;
  FilledFileSystem& operator=(const FilledFileSystem&) = delete;

  bool Filled() const { return filled_; }

 private:
  QString root_;
  bool filled_ = false;
};

enum class SaveTarget { MissingFolder, Folder, Device, FullFileSystem, ReadOnlyFileSystem, ClosedFolder, ReadOnlyFile };

}  // namespace

Q_DECLARE_METATYPE(SaveTarget)

class WindowFaultMatrixTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedEntriesInsideADroppedFolder_data();
  void refusedEntriesInsideADroppedFolder();
  void refusedPathsDroppedDirectly_data();
  void refusedPathsDroppedDirectly();
  void unreadableFileDroppedDirectly_data();
  void unreadableFileDroppedDirectly();
  void unreadableFileAnsweredCancelEndsTheProgram_data();
  void unreadableFileAnsweredCancelEndsTheProgram();
  void failedSaves_data();
  void failedSaves();
};

void WindowFaultMatrixTest::refusedEntriesInsideADroppedFolder_data() { AddReadingRows(); }

// A file without permissions, a folder without permissions and a folder that may be listed
// but not entered, beside readable files in the folder and in a subfolder.
void WindowFaultMatrixTest::refusedEntriesInsideADroppedFolder() {
  QFETCH(bool, realFiles);
  WindowHarness h(ReadingOf(realFiles));
  TempTree tree;
  const QString folder = tree.MakeFolder(QStringLiteral("D"));
  tree.Write(QStringLiteral("D/offen.txt"), "offen@beispiel.de");
  const QString locked = tree.Write(QStringLiteral("D/gesperrt.txt"), "gesperrt@beispiel.de");
  tree.Write(QStringLiteral("D/zu/geheim.txt"), "geheim@beispiel.de");
  const QString behindListOnly = tree.Write(QStringLiteral("D/nurlesen/hinter.txt"), "hinter@beispiel.de");
  tree.Write(QStringLiteral("D/tiefer/unten.txt"), "unten@beispiel.de");
  const QString after = tree.Write(QStringLiteral("danach.txt"), "danach@beispiel.de");
  const ScopedPermissions lockedFile(Bytes(locked), 0);
  const ScopedPermissions lockedFolder(Bytes(tree.Path(QStringLiteral("D/zu"))), 0);
  const ScopedPermissions listOnly(Bytes(tree.Path(QStringLiteral("D/nurlesen"))), 0444);
  QVERIFY2(quorvex::test::ReadIsRefused(Bytes(locked)),
           "this process reads a file without permissions; the row would prove nothing");

  h.dialogs.yesNoCancelAnswers = {Dialogs::Answer::No, Dialogs::Answer::No};
  QStringList statesWhileAsked;
  h.dialogs.whileOpen = [&](const DialogCall&) { statesWhileAsked << h.ButtonStates(); };
  QVERIFY(h.DropPathsAndWait({folder, after}));

  // The file that refuses reading gets the read-failure question (answered "skip"), and so
  // does the file that the listing of a folder names but that cannot be reached: passing it
  // over unseen would lose its addresses without a word. The folder that refuses listing
  // names nothing to ask about; it is only counted at the end.
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNoCancel),
           QStringList({ReadFailureQuestion(locked), ReadFailureQuestion(behindListOnly)}));
  QCOMPARE(h.dialogs.calls.size(), std::size_t{2});
  QCOMPARE(statesWhileAsked, QStringList({kListCommandsOff, kListCommandsOff}));
  // The folder's own file first, then its subfolder's, then the next dropped path.
  QCOMPARE(h.Rows(), QStringList({"danach@beispiel.de", "unten@beispiel.de", "offen@beispiel.de"}));
  QCOMPARE(h.Panel(1), QStringLiteral("3 Einträge"));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 1 Verzeichnis nicht lesbar."));
  QVERIFY(!h.window->FilteringBusy());
  QCOMPARE(h.ButtonStates(), kAllOn);
  // Enabled and working: the list can be cleared.
  QTest::mouseClick(&h.Btn(0), Qt::LeftButton);
  QCOMPARE(h.Rows(), QStringList());
}

void WindowFaultMatrixTest::refusedPathsDroppedDirectly_data() { AddReadingRows(); }

// A file behind a folder without permissions cannot even be examined: refused like a missing
// path. The folder itself, dropped, cannot be listed; the intake goes on past both.
void WindowFaultMatrixTest::refusedPathsDroppedDirectly() {
  QFETCH(bool, realFiles);
  WindowHarness h(ReadingOf(realFiles));
  TempTree tree;
  const QString behind = tree.Write(QStringLiteral("zu/geheim.txt"), "geheim@beispiel.de");
  const QString closed = tree.Path(QStringLiteral("zu"));
  const QString good = tree.Write(QStringLiteral("gut.txt"), "gut@beispiel.de");
  const ScopedPermissions lockedFolder(Bytes(closed), 0);
  QVERIFY2(quorvex::test::ReadIsRefused(Bytes(behind)), "this process reads behind a folder without permissions");

  QVERIFY(h.DropPathsAndWait({behind, closed, good}));
  QVERIFY(h.dialogs.Texts(DialogCall::Kind::Stop)
              .contains("Auf die Datei '" + behind +
                        "'\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt."));
  QCOMPARE(h.dialogs.Count(DialogCall::Kind::YesNoCancel), std::size_t{0});
  QCOMPARE(h.Rows(), QStringList{"gut@beispiel.de"});
  // The dropped folder that cannot be listed is counted at the end; the file behind it was
  // already refused with its own message.
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig. 1 Verzeichnis nicht lesbar."));
  QCOMPARE(h.ButtonStates(), kAllOn);
}

void WindowFaultMatrixTest::unreadableFileDroppedDirectly_data() {
  AddReadingColumn();
  QTest::addColumn<QList<int>>("answers");   // Dialogs::Answer, in order
  QTest::addColumn<int>("grantAtQuestion");  // the user gives read permission while this question is open; 0: never
  QTest::addColumn<QStringList>("rows");
  const int yes = int(Dialogs::Answer::Yes);
  const int no = int(Dialogs::Answer::No);
  const QStringList skipped{"danach@beispiel.de"};
  const QStringList read{"danach@beispiel.de", "gesperrt@beispiel.de"};
  for (bool realFiles : {false, true}) {
    const char* how = ReadingName(realFiles);
    QTest::addRow("Ja, Ja: wieder verweigert, dann Nein (%s)", how)
        << realFiles << QList<int>{yes, yes, no} << 0 << skipped;
    QTest::addRow("Nein: ausgelassen (%s)", how) << realFiles << QList<int>{no} << 0 << skipped;
    QTest::addRow("Ja, nachdem das Recht erteilt wurde (%s)", how) << realFiles << QList<int>{yes} << 1 << read;
    QTest::addRow("Ja, Ja, erst beim zweiten Mal erteilt (%s)", how) << realFiles << QList<int>{yes, yes} << 2 << read;
  }
}

void WindowFaultMatrixTest::unreadableFileDroppedDirectly() {
  QFETCH(bool, realFiles);
  QFETCH(QList<int>, answers);
  QFETCH(int, grantAtQuestion);
  QFETCH(QStringList, rows);
  WindowHarness h(ReadingOf(realFiles));
  TempTree tree;
  const QString locked = tree.Write(QStringLiteral("gesperrt.txt"), "gesperrt@beispiel.de");
  const QString after = tree.Write(QStringLiteral("danach.txt"), "danach@beispiel.de");
  const ScopedPermissions lockedFile(Bytes(locked), 0);
  QVERIFY2(quorvex::test::ReadIsRefused(Bytes(locked)),
           "this process reads a file without permissions; the row would prove nothing");

  for (int answer : answers) h.dialogs.yesNoCancelAnswers.push_back(static_cast<Dialogs::Answer>(answer));
  int asked = 0;
  QStringList statesWhileAsked;
  h.dialogs.whileOpen = [&](const DialogCall& call) {
    if (call.kind != DialogCall::Kind::YesNoCancel) return;
    statesWhileAsked << h.ButtonStates();
    if (++asked == grantAtQuestion) ::chmod(Bytes(locked).c_str(), 0644);
  };
  QVERIFY(h.DropPathsAndWait({locked, after}));

  const QString question = ReadFailureQuestion(locked);
  QVERIFY2(question.contains(locked), qPrintable(question));
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNoCancel), QStringList(answers.size(), question));
  QCOMPARE(h.dialogs.calls.size(), static_cast<std::size_t>(answers.size()));
  QCOMPARE(statesWhileAsked, QStringList(answers.size(), kListCommandsOff));
  QCOMPARE(h.Rows(), rows);
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));
  QVERIFY(!h.window->FilteringBusy());
  QCOMPARE(h.ButtonStates(), kAllOn);
}

void WindowFaultMatrixTest::unreadableFileAnsweredCancelEndsTheProgram_data() { AddReadingRows(); }

void WindowFaultMatrixTest::unreadableFileAnsweredCancelEndsTheProgram() {
  QFETCH(bool, realFiles);
  WindowHarness h(ReadingOf(realFiles));
  TempTree tree;
  const QString first = tree.Write(QStringLiteral("zuerst.txt"), "zuerst@beispiel.de");
  const QString locked = tree.Write(QStringLiteral("gesperrt.txt"), "gesperrt@beispiel.de");
  const QString after = tree.Write(QStringLiteral("danach.txt"), "danach@beispiel.de");
  const ScopedPermissions lockedFile(Bytes(locked), 0);
  QVERIFY2(quorvex::test::ReadIsRefused(Bytes(locked)),
           "this process reads a file without permissions; the row would prove nothing");

  h.dialogs.yesNoCancelAnswers.push_back(Dialogs::Answer::Cancel);
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  h.DropPaths({first, locked, after});
  QVERIFY(ended.wait(10000));
  QTest::qWait(100);  // anything still on its way would arrive now

  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::YesNoCancel), QStringList{ReadFailureQuestion(locked)});
  QCOMPARE(h.dialogs.calls.size(), std::size_t{1});  // no end warning, nothing after
  QCOMPARE(ended.count(), 1);
  QCOMPARE(handled.count(), 0);
  QCOMPARE(h.hooks.saved, 1);
  QVERIFY(!h.window->isVisible());
  QCOMPARE(h.Rows(), QStringList{"zuerst@beispiel.de"});
}

void WindowFaultMatrixTest::failedSaves_data() {
  QTest::addColumn<SaveTarget>("target");
  QTest::addColumn<int>("errorNumber");  // 0: the save succeeds
  QTest::newRow("Ordner fehlt") << SaveTarget::MissingFolder << ENOENT;
  QTest::newRow("Pfad ist ein Ordner") << SaveTarget::Folder << EISDIR;
  QTest::newRow("Gerät") << SaveTarget::Device << EINVAL;
  QTest::newRow("Datenträger voll") << SaveTarget::FullFileSystem << ENOSPC;
  QTest::newRow("Datenträger schreibgeschützt") << SaveTarget::ReadOnlyFileSystem << EROFS;
  QTest::newRow("Ordner ohne Schreibrecht") << SaveTarget::ClosedFolder << EACCES;
  // Replaced without a question, as the window always did: the user chose the name.
  QTest::newRow("schreibgeschützte Datei") << SaveTarget::ReadOnlyFile << 0;
}

// A clear message naming the path and the reason, the list as it was, the file that was there
// before untouched and nothing left behind beside it, and the window ready for the next save.
void WindowFaultMatrixTest::failedSaves() {
  QFETCH(SaveTarget, target);
  QFETCH(int, errorNumber);
  WindowHarness h;
  TempTree tree;
  FillThreeRows(h, tree);
  if (QTest::currentTestFailed()) return;
  const quorvex::test::FaultFileSystems& systems = quorvex::test::FileSystems();

  QString path;
  QByteArray before = "<missing>";  // what the path holds before, and after a failure
  std::unique_ptr<FilledFileSystem> full;
  std::unique_ptr<ScopedPermissions> permissions;
  switch (target) {
    case SaveTarget::MissingFolder:
      path = tree.Path(QStringLiteral("fehlt/liste.txt"));
      break;
    case SaveTarget::Folder:
      path = tree.MakeFolder(QStringLiteral("ordner"));
      tree.Write(QStringLiteral("ordner/drin.txt"), "bleibt");
      break;
    case SaveTarget::Device:
      path = QStringLiteral("/dev/full");
      break;
    case SaveTarget::FullFileSystem:
      if (systems.full.empty()) QSKIP("no small file system could be mounted here");
      full = std::make_unique<FilledFileSystem>(QString::fromStdString(systems.full));
      QVERIFY(full->Filled());
      path = QString::fromStdString(systems.full) + QStringLiteral("/liste.txt");
      before = kOldList;
      break;
    case SaveTarget::ReadOnlyFileSystem:
      if (systems.readOnly.empty()) QSKIP("no read-only file system could be mounted here");
      path = QString::fromStdString(systems.readOnly) + QStringLiteral("/liste.txt");
      before = kOldList;
      break;
    case SaveTarget::ClosedFolder:
      path = tree.Write(QStringLiteral("zu/liste.txt"), kOldList);
      permissions = std::make_unique<ScopedPermissions>(Bytes(tree.Path(QStringLiteral("zu"))), 0555);
      QVERIFY2(quorvex::test::WriteIsRefused(Bytes(tree.Path(QStringLiteral("zu")))),
               "this process writes into a closed folder; the row would prove nothing");
      before = kOldList;
      break;
    case SaveTarget::ReadOnlyFile:
      path = tree.Write(QStringLiteral("alt/liste.txt"), kOldList);
      permissions = std::make_unique<ScopedPermissions>(Bytes(path), 0444);
      QVERIFY2(quorvex::test::WriteIsRefused(Bytes(path)), "this process writes into a read-only file");
      before = kOldList;
      break;
  }
  const QString folder = QFileInfo(path).absolutePath();
  const QStringList entriesBefore = Entries(folder);
  const QStringList insideBefore = Entries(path);

  h.dialogs.saveAnswers.push_back({path});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);

  const QStringList stops = h.dialogs.Texts(DialogCall::Kind::Stop);
  if (errorNumber == 0) {
    QCOMPARE(stops, QStringList());
    QCOMPARE(ReadBytes(path), kSavedList);
  } else {
    QCOMPARE(stops.size(), 1);
    const QString& message = stops.front();
    QVERIFY2(message.startsWith(QStringLiteral("Die Adressliste konnte nicht in der Datei '") + path + "'\r"),
             qPrintable(message));
    QVERIFY2(message.endsWith(QString::fromStdString(quorvex::DescribeErrorNumber(errorNumber))), qPrintable(message));
    if (target != SaveTarget::Device) QCOMPARE(ReadBytes(path), before);
    QCOMPARE(Entries(path), insideBefore);  // a folder at the path keeps its content
  }
  // No temporary file left beside it, no folder made for it.
  if (target != SaveTarget::Device) QCOMPARE(Entries(folder), entriesBefore);
  QVERIFY(!QFileInfo::exists(tree.Path(QStringLiteral("fehlt"))));
  QCOMPARE(h.Rows(), QStringList({"three@example.org", "two@example.de", "one@example.com"}));
  QVERIFY(!h.window->SavingBusy());
  QCOMPARE(h.ButtonStates(), kAllOn);

  // The next save, somewhere it can go, writes the whole list.
  const QString rescue = tree.Path(QStringLiteral("gerettet.txt"));
  h.dialogs.saveAnswers.push_back({rescue});
  QTest::mouseClick(&h.Btn(5), Qt::LeftButton);
  QCOMPARE(ReadBytes(rescue), kSavedList);
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Stop), stops);
}

int main(int argc, char** argv) {
  return quorvex::test::RunWithoutRoot({{"liste.txt", kOldList.toStdString()}}, [&] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    WindowFaultMatrixTest test;
    return QTest::qExec(&test, argc, argv);
  });
}

#include "window_fault_matrix_test.moc"
