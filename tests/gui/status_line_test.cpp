// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Panel 2 of the status line: a text longer than the panel is shown cut with "…" at its end
// rather than clipped mid-word, the panel's text stays whole, and the whole text is offered on
// hovering unless a tooltip of its own is set.
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include "gui_fakes.h"
#include "main_window/status_line.h"

using quorvex::StatusLine;

namespace {

const QString kLong = QStringLiteral(
    "Fertig. 1 versteckter Eintrag übergangen, 14 Dateien mit gepacktem Inhalt (Office, PDF, Archiv) – "
    "Tiefensuche im Kontextmenü der Liste.");

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void longTextIsCutWithAnEllipsis_data();
  void longTextIsCutWithAnEllipsis();
  void ownToolTipWinsAndAShortTextDropsTheWholeOne();
};

void StatusLineTest::longTextIsCutWithAnEllipsis_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("cut");
  QTest::newRow("kurz") << QStringLiteral("Fertig.") << false;
  QTest::newRow("leer") << QString() << false;
  QTest::newRow("lang") << kLong << true;
}

void StatusLineTest::longTextIsCutWithAnEllipsis() {
  QFETCH(QString, text);
  QFETCH(bool, cut);
  const quorvex::test::FixedClock clock;
  StatusLine line(clock);
  line.resize(609, 21);
  line.SetStatusText(text);
  line.show();
  QVERIFY(QTest::qWaitForWindowExposed(&line));

  QCOMPARE(line.PanelText(2), text);  // the text itself is never shortened
  const QString shown = line.ShownPanelText(2);
  const QLabel& panel = line.Panel(2);
  if (!cut) {
    QCOMPARE(shown, text);
    QVERIFY(panel.toolTip().isEmpty());
    return;
  }
  QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
  QVERIFY2(text.startsWith(shown.chopped(1)), qPrintable(shown));
  QVERIFY2(shown.size() > 10, qPrintable(shown));  // as much as fits, not a stub
  QVERIFY(panel.fontMetrics().horizontalAdvance(shown) <= panel.contentsRect().width() - panel.indent());
  QCOMPARE(panel.toolTip(), text);
}

void StatusLineTest::ownToolTipWinsAndAShortTextDropsTheWholeOne() {
  const quorvex::test::FixedClock clock;
  StatusLine line(clock);
  line.SetStatusText(kLong);
  line.SetStatusToolTip(QStringLiteral("Eigener Tipp"));
  QCOMPARE(line.Panel(2).toolTip(), QStringLiteral("Eigener Tipp"));
  line.SetStatusToolTip(QString());
  QCOMPARE(line.Panel(2).toolTip(), kLong);
  line.SetStatusText(QStringLiteral("Fertig."));
  QVERIFY(line.Panel(2).toolTip().isEmpty());
}

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
