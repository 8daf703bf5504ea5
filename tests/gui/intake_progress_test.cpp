// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The progress beside the status text: files done of files found while a drop is taken in,
// updated at most ten times a second, gone when the intake ends, and never a change to the
// texts of the four panels.
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <atomic>

#include "gui_fakes.h"
#include "main_window/intake_progress.h"
#include "main_window/status_line.h"
#include "window_harness.h"

using quorvex::IntakeProgressDisplay;
using quorvex::ScanProgress;

class IntakeProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void texts_data();
  void texts();
  void showsFilesDoneOfFilesFoundAtMostTenTimesASecond();
  void visibleOnlyWhileTheWindowTakesInADrop();
};

void IntakeProgressTest::texts_data() {
  QTest::addColumn<quint64>("filesDone");
  QTest::addColumn<quint64>("filesFound");
  QTest::addColumn<quint64>("bytesDone");
  QTest::addColumn<quint64>("bytesFound");
  QTest::addColumn<QString>("bar");
  QTest::addColumn<QString>("detail");
  QTest::newRow("nothing yet") << quint64{0} << quint64{0} << quint64{0} << quint64{0} << "0/0"
                               << "0 von 0 Dateien, 0 B von 0 B";
  QTest::newRow("a big tree") << quint64{1234} << quint64{100000} << quint64{12300000} << quint64{512000000}
                              << "1.234/100.000" << "1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB";
}

void IntakeProgressTest::texts() {
  QFETCH(quint64, filesDone);
  QFETCH(quint64, filesFound);
  QFETCH(quint64, bytesDone);
  QFETCH(quint64, bytesFound);
  const ScanProgress progress{filesDone, filesFound, bytesDone, bytesFound};
  QTEST(IntakeProgressDisplay::BarText(progress), "bar");
  QTEST(IntakeProgressDisplay::DetailText(progress), "detail");
}

void IntakeProgressTest::showsFilesDoneOfFilesFoundAtMostTenTimesASecond() {
  const quorvex::test::FixedClock clock;
  quorvex::StatusLine line(clock);
  line.SetCountText(QStringLiteral("7 Einträge"));
  line.SetStatusText(QStringLiteral("Kunden-Liste.Txt wird gefiltert ... (Datei 3)"));
  std::atomic<int> asked{0};
  ScanProgress progress{3, 10, 1500, 4000};
  IntakeProgressDisplay display(line, [&] {
    ++asked;
    return progress;
  });
  line.show();
  QVERIFY(!display.Visible());

  display.Start();
  QVERIFY(display.Visible());
  QTRY_COMPARE(display.Bar().value(), 3);
  QCOMPARE(display.Bar().maximum(), 10);
  QCOMPARE(display.Bar().text(), QStringLiteral("3/10"));
  QCOMPARE(display.Bar().toolTip(), QStringLiteral("3 von 10 Dateien, 1,5 kB von 4,0 kB"));
  // It stays beside the status text, inside the status line's right edge.
  QVERIFY(display.Bar().geometry().left() > line.Panel(2).geometry().left());
  QVERIFY(display.Bar().geometry().right() <= line.Panel(2).geometry().right());

  progress = ScanProgress{9, 12, 3000, 5000};
  asked = 0;
  QTest::qWait(1000);
  QVERIFY2(asked <= 11, qPrintable(QStringLiteral("asked %1 times in a second").arg(asked.load())));
  QVERIFY(asked >= 5);
  QCOMPARE(display.Bar().text(), QStringLiteral("9/12"));

  display.Stop();
  QVERIFY(!display.Visible());
  QCOMPARE(line.PanelText(1), QStringLiteral("7 Einträge"));
  QCOMPARE(line.PanelText(2), QStringLiteral("Kunden-Liste.Txt wird gefiltert ... (Datei 3)"));
}

void IntakeProgressTest::visibleOnlyWhileTheWindowTakesInADrop() {
  quorvex::test::WindowHarness harness;
  quorvex::test::TempTree tree;
  QString held;
  for (int i = 0; i < 30; ++i) {
    const QString file = tree.Write(QStringLiteral("Ordner/mail%1.eml").arg(i), QByteArray("From: kunde") +
                                                                               QByteArray::number(i) + "@beispiel.de\n");
    if (i == 20) held = file;
  }
  const auto* bar = harness.window->findChild<QProgressBar*>(QStringLiteral("SBAR_Progress"));
  QVERIFY(bar != nullptr);
  QVERIFY(bar->isHidden());

  const auto gate = harness.reader.HoldRead(held.toStdString());
  harness.DropPaths({tree.Path(QStringLiteral("Ordner"))});
  QTRY_VERIFY(gate->Reached());
  QTRY_VERIFY(!bar->isHidden());
  QTRY_COMPARE(bar->maximum(), 30);
  QVERIFY(bar->value() < 30);
  gate->Open();
  QTRY_COMPARE(harness.Panel(2), QStringLiteral("Fertig."));
  QVERIFY(bar->isHidden());
  QCOMPARE(harness.Panel(1), QStringLiteral("30 Einträge"));
}

QTEST_MAIN(IntakeProgressTest)
#include "intake_progress_test.moc"
