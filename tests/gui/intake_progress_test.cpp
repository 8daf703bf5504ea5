// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The progress above the status text: files done of files found while a drop is taken in,
// updated at most ten times a second, gone when the intake ends, never a change to the texts of
// the four panels and never drawn over them. ctest runs this at scale 1 and at scale 2.
#include <QLabel>
#include <QProgressBar>
#include <QImage>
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
  void coversNoPanel();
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
  QCOMPARE(line.Panel(2).toolTip(), QStringLiteral("3 von 10 Dateien, 1,5 kB von 4,0 kB"));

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
  QCOMPARE(line.Panel(2).toolTip(), QString());
}

// The bar once covered the end of panel 2 and pushed its text aside.
void IntakeProgressTest::coversNoPanel() {
  const quorvex::test::FixedClock clock;
  quorvex::StatusLine line(clock);
  line.resize(609, 21);
  line.SetCountText(QStringLiteral("1.234.567 Einträge"));
  // Long enough to run to the panel's right end, where the bar used to stand.
  line.SetStatusText(QStringLiteral("Sehr-Langer-Dateiname-Mit-Vielen-Teilen-2004.Txt wird gefiltert ... (Datei 1234567)"));
  ScanProgress progress{0, 0, 0, 0};
  IntakeProgressDisplay display(line, [&] { return progress; });
  line.show();
  QVERIFY(QTest::qWaitForWindowExposed(&line));
  const QRect textArea = line.Panel(2).contentsRect();
  const QImage before = line.grab().toImage();

  display.Start();
  progress = ScanProgress{500, 1000, 1, 2};
  QTRY_COMPARE(display.Bar().value(), 500);
  QVERIFY(display.Visible());
  const QRect bar = display.Bar().geometry();
  QVERIFY(!bar.isEmpty());
  QVERIFY(line.rect().contains(bar));
  for (int panel = 1; panel <= 4; ++panel) {
    QVERIFY2(!bar.intersects(line.Panel(panel).geometry()), qPrintable(QStringLiteral("panel %1").arg(panel)));
  }
  // It runs along panel 2, and panel 2 keeps its whole width for the text.
  QCOMPARE(bar.left(), line.Panel(2).geometry().left());
  QCOMPARE(bar.right(), line.Panel(2).geometry().right());
  QCOMPARE(line.Panel(2).contentsRect(), textArea);

  // What is drawn: every panel looks as it did without the bar, and the bar shows itself
  // (half its length in the highlight colour).
  const QImage during = line.grab().toImage();
  const qreal scale = during.devicePixelRatio();
  QCOMPARE(scale, before.devicePixelRatio());
  const auto devicePixels = [scale](const QRect& r) {
    return QRect(qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale));
  };
  for (int panel = 1; panel <= 4; ++panel) {
    const QRect area = devicePixels(line.Panel(panel).geometry());
    QVERIFY2(during.copy(area) == before.copy(area), qPrintable(QStringLiteral("panel %1 changed").arg(panel)));
  }
  const QRect barPixels = devicePixels(bar);
  const QColor highlight = display.Bar().palette().color(QPalette::Highlight);
  const int y = barPixels.center().y();
  QCOMPARE(during.pixelColor(barPixels.left() + barPixels.width() / 4, y), highlight);
  QVERIFY(during.pixelColor(barPixels.left() + barPixels.width() * 3 / 4, y) != highlight);
  display.Stop();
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
