// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window over a settings store that holds garbage or cannot be written: it opens in a
// sound place, closing it shows nothing and harms nothing, and the next start is sound too.
//
// Every start of the window is a run of a program of its own (this test program, started
// with --sitzung), with the real placement hooks over the real store: the settings library
// keeps what it failed to write in memory for the rest of a process, so only a new process
// shows what the user's next start would find. The program gives up root first (see
// without_root.h), so a store without write permission really refuses.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "gui_fakes.h"
#include "main_window/form1.h"
#include "support/about_dialog.h"
#include "support/information_box.h"
#include "support/settings_store.h"
#include "support/shell_open.h"
#include "support/support_hooks.h"
#include "support/version_texts.h"
#include "support/web_endpoints.h"
#include "util/paths.h"
#include "without_root.h"

using quorvex::test::ScopedPermissions;

namespace {

// 1500 and 3000 twips: 100 and 200 pixels from the top-left corner of the screen.
const QByteArray kStoredPosition = "[General]\n_Top=1500\n_Left=3000\n";
const QPoint kStoredPixels{200, 100};
// Where the user leaves the window before closing it: 450 and 600 twips.
const QPoint kMovedTo{40, 30};
const QString kProductStore = QStringLiteral("-");

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// ---------------------------------------------------------------- one run of the window

class CountingOpener final : public quorvex::UrlOpener {
 public:
  bool Open(const QUrl&, quorvex::WindowState) override {
    ++opened;
    return true;
  }
  int opened = 0;
};

class CountingBox final : public quorvex::InformationBox {
 public:
  void ShowInformation(QWidget*, const QString&) override { ++shown; }
  int shown = 0;
};

// Started as "--sitzung STORE [X Y]": opens the window over the store (STORE "-": the user's
// own store, exactly as the program makes it), tells where it opened, moves it to X, Y if
// given, closes it and tells how many messages were shown.
int RunOneStart(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString store = QFile::decodeName(argv[2]);
  quorvex::test::FakeDialogs dialogs;
  const quorvex::test::FixedClock clock;
  // The user's own store comes with the program's own opener and message box; neither may
  // be used while the window merely opens and closes, which the count below would not see.
  std::unique_ptr<quorvex::WindowHooks> hooks;
  CountingOpener* opener = nullptr;
  CountingBox* box = nullptr;
  if (store == kProductStore) {
    hooks = quorvex::MakeSupportHooks();
  } else {
    auto ownedOpener = std::make_unique<CountingOpener>();
    auto ownedBox = std::make_unique<CountingBox>();
    opener = ownedOpener.get();
    box = ownedBox.get();
    hooks = std::make_unique<quorvex::SupportHooks>(
        quorvex::SupportHooks::Parts{std::make_unique<quorvex::QtSettingsStore>(store), std::move(ownedOpener),
                                     std::move(ownedBox), quorvex::BuiltInWebEndpoints(), quorvex::ProgramFolder(),
                                     &quorvex::RunningVersionTexts, &quorvex::CurrentYear});
  }
  {
    quorvex::Form1 window({.dialogs = dialogs, .hooks = *hooks, .clock = clock});
    // The window is placed before it is first shown, when the desktop has not yet told the
    // size of its frame: centring can only go by the window's own size.
    const QSize placedWithSize = window.frameGeometry().size();
    window.show();
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::printf("geoeffnet %d %d\nrahmen %d %d\nbildschirm %d %d %d %d\n", window.pos().x(), window.pos().y(),
                placedWithSize.width(), placedWithSize.height(), screen.x(), screen.y(), screen.width(),
                screen.height());
    if (argc >= 5) {
      window.move(std::atoi(argv[3]), std::atoi(argv[4]));
      QCoreApplication::processEvents();
    }
    window.close();
    QCoreApplication::processEvents();
  }
  const int messages = static_cast<int>(dialogs.calls.size()) + (opener ? opener->opened : 0) + (box ? box->shown : 0);
  std::printf("meldungen %d\n", messages);
  return 0;
}

struct Start {
  QPoint openedAt;
  QPoint centred;  // where the window opens when nothing usable is stored
  int messages = -1;
};

// Runs the window once over store, in a process of its own.
std::optional<Start> StartWindow(const QString& store, std::optional<QPoint> moveTo = {}) {
  QStringList arguments{QStringLiteral("--sitzung"), store};
  if (moveTo) arguments << QString::number(moveTo->x()) << QString::number(moveTo->y());
  QProcess run;
  // Through the kernel's link to this very program: the folders on the way to the file may
  // be closed to the user the tests run as.
  run.start(QStringLiteral("/proc/self/exe"), arguments);
  if (!run.waitForFinished(60000)) {
    run.kill();
    run.waitForFinished();
  }
  const QByteArray errors = run.readAllStandardError();
  if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
    qWarning("the window's run ended badly (status %d):\n%s", run.exitCode(), errors.constData());
    return std::nullopt;
  }
  Start start;
  QSize frame;
  QRect screen;
  for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 3 && words[0] == "geoeffnet") start.openedAt = {words[1].toInt(), words[2].toInt()};
    if (words.size() == 3 && words[0] == "rahmen") frame = {words[1].toInt(), words[2].toInt()};
    if (words.size() == 5 && words[0] == "bildschirm") {
      screen = {words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()};
    }
    if (words.size() == 2 && words[0] == "meldungen") start.messages = words[1].toInt();
  }
  if (start.messages < 0 || frame.isEmpty() || screen.isEmpty()) {
    qWarning("the window's run told too little:\n%s", errors.constData());
    return std::nullopt;
  }
  // Centred in twips, each half dropped toward zero, then back to pixels.
  const auto half = [](int screenPixels, int windowPixels) { return (screenPixels * 15 - windowPixels * 15) / 2 / 15; };
  start.centred = screen.topLeft() + QPoint(half(screen.width(), frame.width()), half(screen.height(), frame.height()));
  return start;
}

// ---------------------------------------------------------------- what lies at the store

QString UserStorePath() {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Korvanne Software/Quorvex.conf");
}

bool WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// The bytes at a path, or what stands there instead.
QByteArray What(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    return "<folder: " +
           QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toUtf8() + ">";
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return info.exists() ? "<unreadable>" : "<missing>";
  return file.readAll();
}

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}

// A line "key=value" of an INI text whose value is a whole number.
std::optional<int> StoredNumber(const QByteArray& text, const QByteArray& key) {
  for (const QByteArray& line : text.split('\n')) {
    if (!line.startsWith(key + '=')) continue;
    bool whole = false;
    const int value = line.mid(key.size() + 1).trimmed().toInt(&whole);
    if (whole) return value;
  }
  return std::nullopt;
}

enum class Unwritable { FolderIsAFile, StoreIsAFolder, ReadOnlyFileAndFolder, FullFileSystem, ReadOnlyFileSystem };

}  // namespace

Q_DECLARE_METATYPE(Unwritable)

class WindowSettingsFaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void garbageInTheStore_data();
  void garbageInTheStore();
  void storeThatCannotBeWritten_data();
  void storeThatCannotBeWritten();
};

void WindowSettingsFaultsTest::garbageInTheStore_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("userStore");  // the user's own store, as the program opens it
  static constexpr char kBinary[] = "\x01\xff\xfe\x00[\x80\x81=\x82\n_Top\x00=\xff\n[";
  const QByteArray binary(kBinary, sizeof kBinary - 1);
  QTest::newRow("Binärmüll") << binary << false;
  QTest::newRow("Binärmüll in der Ablage des Benutzers") << binary << true;
  QTest::newRow("keine Zahlen") << QByteArray("[General]\n_Top=oben\n_Left=12x\n") << false;
  QTest::newRow("Zahlen zu groß") << QByteArray("_Top=99999999999999999999\n_Left=-99999999999999999999\n") << false;
  QTest::newRow("ein Schlüssel fehlt") << QByteArray("[General]\n_Top=1500\n") << false;
  QTest::newRow("Liste statt Zahl") << QByteArray("[General]\n_Top=1500, 20\n_Left=3000\n") << false;
  QTest::newRow("fremde Typen") << QByteArray("[General]\n_Top=@Rect(1 2 3 4)\n_Left=@Invalid()\n") << false;
  // A stored list that announces two billion texts and holds none.
  QTest::newRow("kaputter Variant")
      << QByteArray("[General]\n_Top=@Variant(\\0\\0\\0\\xb\\0\\x7f\\xff\\xff\\xfe)\n_Left=3000\n") << false;
  QTest::newRow("zerbrochene Abschnitte") << QByteArray("[General\n=\n[\n_Top\n_Left 3000\n") << false;
  QTest::newRow("eine Zeile von einem Megabyte") << ("_Top=" + QByteArray(1 << 20, '7') + "\n_Left=3000\n") << false;
}

// Opens centred, as if nothing were stored; closing writes the window's place as whole
// numbers and shows nothing; the next start finds the window where the user left it.
void WindowSettingsFaultsTest::garbageInTheStore() {
  QFETCH(QByteArray, content);
  QFETCH(bool, userStore);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = userStore ? UserStorePath() : folder.filePath(QStringLiteral("Quorvex.conf"));
  const QString store = userStore ? kProductStore : path;
  QVERIFY(WriteFile(path, content));

  const std::optional<Start> first = StartWindow(store, kMovedTo);
  QVERIFY(first);
  QCOMPARE(first->openedAt, first->centred);
  QCOMPARE(first->messages, 0);

  const QByteArray written = What(path);
  QCOMPARE(StoredNumber(written, "_Top"), std::optional<int>(kMovedTo.y() * 15));
  QCOMPARE(StoredNumber(written, "_Left"), std::optional<int>(kMovedTo.x() * 15));
  QCOMPARE(Entries(QFileInfo(path).absolutePath()), QStringList{"Quorvex.conf"});  // nothing left beside it

  const std::optional<Start> next = StartWindow(store);
  QVERIFY(next);
  QCOMPARE(next->openedAt, kMovedTo);
  QCOMPARE(next->messages, 0);
  if (userStore) QFile::remove(path);
}

void WindowSettingsFaultsTest::storeThatCannotBeWritten_data() {
  QTest::addColumn<Unwritable>("how");
  QTest::newRow("Ordner ist eine Datei") << Unwritable::FolderIsAFile;
  QTest::newRow("Ablage ist ein Ordner") << Unwritable::StoreIsAFolder;
  QTest::newRow("Datei und Ordner schreibgeschützt") << Unwritable::ReadOnlyFileAndFolder;
  QTest::newRow("Datenträger voll") << Unwritable::FullFileSystem;
  QTest::newRow("Datenträger schreibgeschützt") << Unwritable::ReadOnlyFileSystem;
}

// Opens where the store says (or centred when it says nothing); closing writes nothing,
// changes nothing there and shows nothing; the next start opens where the first did.
void WindowSettingsFaultsTest::storeThatCannotBeWritten() {
  QFETCH(Unwritable, how);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const quorvex::test::FaultFileSystems& systems = quorvex::test::FileSystems();
  QString path;
  bool holdsPosition = false;
  std::unique_ptr<ScopedPermissions> fileRights;
  std::unique_ptr<ScopedPermissions> folderRights;
  QString filler;
  switch (how) {
    case Unwritable::FolderIsAFile:
      QVERIFY(WriteFile(folder.filePath(QStringLiteral("kein-ordner")), "x"));
      path = folder.filePath(QStringLiteral("kein-ordner/Quorvex.conf"));
      break;
    case Unwritable::StoreIsAFolder:
      path = folder.filePath(QStringLiteral("Quorvex.conf"));
      QVERIFY(WriteFile(path + QStringLiteral("/drin.txt"), "bleibt"));
      break;
    case Unwritable::ReadOnlyFileAndFolder:
      path = folder.filePath(QStringLiteral("zu/Quorvex.conf"));
      QVERIFY(WriteFile(path, kStoredPosition));
      holdsPosition = true;
      fileRights = std::make_unique<ScopedPermissions>(Bytes(path), 0444);
      folderRights = std::make_unique<ScopedPermissions>(Bytes(folder.filePath(QStringLiteral("zu"))), 0555);
      QVERIFY2(quorvex::test::WriteIsRefused(Bytes(path)) &&
                   quorvex::test::WriteIsRefused(Bytes(folder.filePath(QStringLiteral("zu")))),
               "this process writes where it has no permission; the row would prove nothing");
      break;
    case Unwritable::FullFileSystem: {
      if (systems.full.empty()) QSKIP("no small file system could be mounted here");
      path = QString::fromStdString(systems.full) + QStringLiteral("/Quorvex.conf");
      QVERIFY(WriteFile(path, kStoredPosition));
      holdsPosition = true;
      filler = QString::fromStdString(systems.full) + QStringLiteral("/fueller");
      QFile fill(filler);
      QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      const QByteArray block(4096, 'f');
      while (fill.write(block) == block.size()) {
      }
      break;
    }
    case Unwritable::ReadOnlyFileSystem:
      if (systems.readOnly.empty()) QSKIP("no read-only file system could be mounted here");
      path = QString::fromStdString(systems.readOnly) + QStringLiteral("/Quorvex.conf");
      holdsPosition = true;
      break;
  }
  const struct TakeAway {
    QString filler, path;
    ~TakeAway() {
      if (!filler.isEmpty()) {
        QFile::remove(filler);
        QFile::remove(path);
      }
    }
  } takeAway{filler, path};
  const QByteArray before = What(path);
  const QString parent = QFileInfo(path).absolutePath();
  const QStringList entriesBefore = Entries(parent);

  const std::optional<Start> first = StartWindow(path, kMovedTo);
  QVERIFY(first);
  QCOMPARE(first->openedAt, holdsPosition ? kStoredPixels : first->centred);
  QCOMPARE(first->messages, 0);
  QCOMPARE(What(path), before);
  QCOMPARE(Entries(parent), entriesBefore);

  const std::optional<Start> next = StartWindow(path);
  QVERIFY(next);
  QCOMPARE(next->openedAt, first->openedAt);
  QCOMPARE(next->messages, 0);
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // One start of the window, for a test run of this program that is already under way.
  if (argc >= 3 && std::string(argv[1]) == "--sitzung") return RunOneStart(argc, argv);
  return quorvex::test::RunWithoutRoot({{"Quorvex.conf", kStoredPosition.toStdString()}}, [&] {
    QApplication application(argc, argv);
    WindowSettingsFaultsTest test;
    return QTest::qExec(&test, argc, argv);
  });
}

#include "window_settings_faults_test.moc"
