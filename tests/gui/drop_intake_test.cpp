// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The UI thread's side of an intake, without the window: its slices leave the rest of the
// event loop its turn.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "gui_fakes.h"
#include "main_window/drop_intake.h"
#include "window_harness.h"

using quorvex::AddressBatch;
using quorvex::DropIntake;
using quorvex::IntakeEvent;
using quorvex::IntakeOutcome;
using quorvex::ReadFailureAnswer;
using quorvex::test::ScriptedReader;
using quorvex::test::TempTree;

namespace {

// Takes each file's addresses slowly, as a long list does, and counts them.
class SlowReceiver final : public quorvex::IntakeReceiver {
 public:
  int files = 0;
  std::optional<IntakeOutcome> outcome;

  void TakeAddresses(const AddressBatch&, std::string_view) override {
    ++files;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void ShowTakenAddresses() override {}
  void ShowIntakeStatus(const std::string&) override {}
  void TakeNotice(const std::string&) override {}
  void TakeSkipped(const IntakeEvent&) override {}
  bool MayAskNow() override { return true; }
  void ShowRefusedPath(const std::string&) override {}
  ReadFailureAnswer AskReadFailure(const std::string&, const std::string&) override { return ReadFailureAnswer::Skip; }
  void IntakeFinished(IntakeOutcome finished, const std::string&) override { outcome = finished; }
};

}  // namespace

class DropIntakeTest : public QObject {
  Q_OBJECT

 private slots:
  void timersGetTheirTurnBetweenSlices();
};

// Each file takes the receiver a millisecond, so a slice of a few milliseconds ends after a
// few files; the readers hand on a file about as often, so a slice finds new files again
// and again, and the readers call for the next slice each time. A timer of the window must
// still fire between two slices, not only once the whole drop is taken.
void DropIntakeTest::timersGetTheirTurnBetweenSlices() {
  constexpr int kFiles = 400;
  TempTree tree;
  for (int i = 0; i < kFiles; ++i) {
    tree.Write(QStringLiteral("ordner/datei-%1.txt").arg(i, 4, 10, QLatin1Char('0')),
               QStringLiteral("kunde.%1@firma.de\n").arg(i).toUtf8());
  }
  ScriptedReader files;
  files.SlowDownEachRead(1);
  SlowReceiver receiver;
  DropIntake intake(receiver, &files);

  // The most files taken between two ticks of a timer that wants to run all the time.
  int mostBetweenTicks = 0;
  int filesAtLastTick = 0;
  int ticks = 0;
  QTimer probe;
  probe.setInterval(0);
  connect(&probe, &QTimer::timeout, [&] {
    ++ticks;
    mostBetweenTicks = std::max(mostBetweenTicks, receiver.files - filesAtLastTick);
    filesAtLastTick = receiver.files;
  });
  probe.start();

  intake.Start({tree.Path(QStringLiteral("ordner")).toStdString()});
  QTRY_VERIFY_WITH_TIMEOUT(receiver.outcome.has_value(), 60000);
  probe.stop();
  mostBetweenTicks = std::max(mostBetweenTicks, receiver.files - filesAtLastTick);

  QCOMPARE(*receiver.outcome, IntakeOutcome::Completed);
  QCOMPARE(receiver.files, kFiles);
  QVERIFY2(ticks > 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
  // A slice ends after the file that takes it past its 4 ms: at most 4 files here. Two
  // slices in a row, with no tick between them, took 7 or 8.
  QVERIFY2(mostBetweenTicks <= 5, qPrintable(QStringLiteral("%1 files taken between two ticks").arg(mostBetweenTicks)));
}

QTEST_MAIN(DropIntakeTest)
#include "drop_intake_test.moc"
