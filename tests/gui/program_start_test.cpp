// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// How the window program starts: the files and folders named on its command line are taken in
// as one drop, and without a reachable display it says so in one German line and ends with
// status 1 instead of Qt's abort.
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "app/startup_drop.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

const QByteArray kNoDesktopLine =
    "Quorvex braucht eine grafische Arbeitsumgebung (X11 oder Wayland), aber es ist keine erreichbar; "
    "ohne Fenster sucht quorvex-scan nach Adressen.\n";

std::optional<quorvex::DroppedData> DropOf(const QStringList& arguments, const QString& currentFolder) {
  std::vector<QByteArray> bytes;
  for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
  std::vector<const char*> pointers;
  for (const QByteArray& argument : bytes) pointers.push_back(argument.constData());
  return quorvex::StartupDrop(pointers, currentFolder.toStdString());
}

QStringList Paths(const quorvex::DroppedData& drop) {
  QStringList paths;
  for (const std::string& path : drop.paths) paths << QString::fromStdString(path);
  return paths;
}

// The program with exactly this environment and no arguments.
struct Run {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QByteArray standardError, standardOutput;
};

Run RunProgram(const QProcessEnvironment& environment, const QStringList& arguments = {}) {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QUORVEX_PROGRAM), arguments);
  Run run;
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished();
    return run;
  }
  run.exitCode = program.exitCode();
  run.exitStatus = program.exitStatus();
  run.standardError = program.readAllStandardError();
  run.standardOutput = program.readAllStandardOutput();
  return run;
}

}  // namespace

class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void startupDrop_data();
  void startupDrop();
  void namedPathsAreTakenInAsOneDrop();
  void withoutDisplay_data();
  void withoutDisplay();
  void offscreenStillStarts();
  void versionAndHelpNeedNoDisplay_data();
  void versionAndHelpNeedNoDisplay();
};

void ProgramStartTest::startupDrop_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("currentFolder");
  QTest::addColumn<bool>("dropped");
  QTest::addColumn<QStringList>("paths");
  QTest::newRow("nothing named: no drop, no message") << QStringList{} << "/home/anna" << false << QStringList{};
  QTest::newRow("a first -- only says that paths follow")
      << QStringList{"--", "--version"} << "/home/anna" << true << QStringList{"/home/anna/--version"};
  QTest::newRow("absolute, exactly as given") << QStringList{"/daten//alt/./x.txt"} << "/home/anna" << true
                                              << QStringList{"/daten//alt/./x.txt"};
  QTest::newRow("relative, in the given order")
      << QStringList{"b.txt", "/abs/a.txt", "Ordner/c.eml"} << "/home/anna" << true
      << QStringList{"/home/anna/b.txt", "/abs/a.txt", "/home/anna/Ordner/c.eml"};
  QTest::newRow("dot steps and doubled or trailing slashes")
      << QStringList{"./x.txt", "Ordner//Unter/", "."} << "/home/anna" << true
      << QStringList{"/home/anna/x.txt", "/home/anna/Ordner/Unter", "/home/anna"};
  // Behind a link ".." is not the folder before it: it stays.
  QTest::newRow("dot-dot stays") << QStringList{"../x.txt"} << "/home/anna" << true
                                 << QStringList{"/home/anna/../x.txt"};
  QTest::newRow("in the root folder") << QStringList{"x.txt"} << "/" << true << QStringList{"/x.txt"};
  QTest::newRow("current folder with trailing slash") << QStringList{"x.txt"} << "/home/anna/" << true
                                                      << QStringList{"/home/anna/x.txt"};
  // Made absolute, an empty argument would name the current folder and take it all in.
  QTest::newRow("empty argument names nothing") << QStringList{""} << "/home/anna" << true << QStringList{""};
  QTest::newRow("current folder unknown") << QStringList{"x.txt"} << "" << true << QStringList{"x.txt"};
  QTest::newRow("names with spaces and umlauts")
      << QStringList{"Kunden Liste.txt", "Bücher/ä.txt"} << "/home/jürgen" << true
      << QStringList{"/home/jürgen/Kunden Liste.txt", "/home/jürgen/Bücher/ä.txt"};
}

void ProgramStartTest::startupDrop() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, currentFolder);
  QFETCH(bool, dropped);
  QFETCH(QStringList, paths);
  const std::optional<quorvex::DroppedData> drop = DropOf(arguments, currentFolder);
  QCOMPARE(drop.has_value(), dropped);
  if (!drop) return;
  QVERIFY(drop->carriesFileList);
  QCOMPARE(Paths(*drop), paths);
}

void ProgramStartTest::namedPathsAreTakenInAsOneDrop() {
  TempTree tree;
  tree.Write(QStringLiteral("eins.txt"), "erste@beispiel.de");
  tree.Write(QStringLiteral("Ordner/zwei.txt"), "zweite@beispiel.de");
  WindowHarness h;
  QSignalSpy handled(h.window.get(), &quorvex::Form1::dropHandled);
  std::optional<quorvex::DroppedData> drop =
      DropOf({"eins.txt", "Ordner", "fehlt.txt"}, tree.Path());
  QVERIFY(drop);
  h.window->HandleDrop(std::move(*drop));
  QVERIFY(handled.wait(10000));
  QCOMPARE(handled.count(), 1);
  // In the given order: the newest row stands at the top.
  QCOMPARE(h.Rows(), QStringList({"zweite@beispiel.de", "erste@beispiel.de"}));
  QCOMPARE(h.Panel(2), QStringLiteral("Fertig."));

  // The missing one is named as if it had been dropped with its full path.
  WindowHarness dropped;
  QVERIFY(dropped.DropPathsAndWait({tree.Path(QStringLiteral("fehlt.txt"))}));
  QCOMPARE(dropped.dialogs.Texts(DialogCall::Kind::Stop).size(), 1);
  QCOMPARE(h.dialogs.Texts(DialogCall::Kind::Stop), dropped.dialogs.Texts(DialogCall::Kind::Stop));
}

void ProgramStartTest::withoutDisplay_data() {
  QTest::addColumn<QStringList>("environment");
  QTest::newRow("empty environment") << QStringList{};
  QTest::newRow("X11 asked for, no DISPLAY") << QStringList{"QT_QPA_PLATFORM=xcb", "LANG=C"};
  // No X server answers on this display.
  QTest::newRow("DISPLAY without a server") << QStringList{"DISPLAY=:193", "LANG=en_US.UTF-8"};
  QTest::newRow("Wayland without a compositor")
      << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=quorvex-test-nowhere", "XDG_RUNTIME_DIR=/tmp"};
}

void ProgramStartTest::withoutDisplay() {
  QFETCH(QStringList, environment);
  QProcessEnvironment env;
  for (const QString& entry : environment) env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  const Run run = RunProgram(env);
  QCOMPARE(run.exitStatus, QProcess::NormalExit);  // not Qt's abort
  QCOMPARE(run.exitCode, 1);
  QCOMPARE(run.standardError, kNoDesktopLine);
  QCOMPARE(run.standardOutput, QByteArray());
}

// The guard against a missing display must not stand in the way of a platform that needs none.
void ProgramStartTest::offscreenStillStarts() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  QProcessEnvironment env;
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(QUORVEX_PROGRAM), {});
  QVERIFY(program.waitForStarted(10000));
  // Without a display it would have ended at once; the window runs until it is closed.
  QVERIFY2(!program.waitForFinished(2000), program.readAllStandardError().constData());
  // Nothing to say: a display is not needed, and Qt's German texts were found.
  const QByteArray said = program.readAllStandardError();
  QVERIFY2(!said.contains("grafische") && !said.contains("deutschen Texte"), said.constData());
  program.kill();
  program.waitForFinished();
}

void ProgramStartTest::versionAndHelpNeedNoDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QByteArray>("start");
  for (const char* option : {"--version", "-V"}) {
    QTest::newRow(option) << QStringList{option} << QByteArray("quorvex " QUORVEX_VERSION "\n");
  }
  for (const char* option : {"--help", "-h"}) {
    QTest::newRow(option) << QStringList{option} << QByteArray("Aufruf: quorvex [DATEI|VERZEICHNIS ...]\n");
  }
  QTest::newRow("after paths") << QStringList{"/tmp", "--version"} << QByteArray("quorvex ");
}

// No display at all: the answer comes before Qt would need one.
void ProgramStartTest::versionAndHelpNeedNoDisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, start);
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
  const Run run = RunProgram(environment, arguments);
  QCOMPARE(run.exitStatus, QProcess::NormalExit);
  QCOMPARE(run.exitCode, 0);
  QVERIFY2(run.standardOutput.startsWith(start), run.standardOutput.constData());
  QCOMPARE(run.standardError, QByteArray());
}

QTEST_MAIN(ProgramStartTest)
#include "program_start_test.moc"
