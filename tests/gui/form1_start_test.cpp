// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window as it opens, and the commands that need no running work.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <optional>

#include "main_window/address_list_view.h"
#include "main_window/banner_picture.h"
#include "main_window/control_index.h"
#include "main_window/status_line.h"
#include "window_harness.h"

using quorvex::test::DialogCall;
using quorvex::test::TempTree;
using quorvex::test::WindowHarness;

namespace {

// A negative index means the control is found by object name alone. Otherwise FindControl picks it
// by name and index. A null result is caught by the caller's QVERIFY2.
QWidget* Control(const QWidget& window, const QString& name, int index) {
  return index < 0 ? window.findChild<QWidget*>(name) : quorvex::FindControl<QWidget>(window, name, index);
}

QString Caption(const QWidget& control) {
  // QAbstractButton covers push, check and tool buttons alike. Every other control, apart from
  // group boxes, gets an empty caption, so the data rows for the list, text boxes, pictures and
  // status bar expect "".
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) return frame->title();
  return {};
}

// Geometry relative to the window, whatever the control's parent.
QRect PlaceInWindow(const QWidget& window, const QWidget& control) {
  // mapTo adds up the offsets of all parents up to the window. For example, Liste at (148, 24) is
  // Frame1's (136, 4) plus its own (12, 20). The window must be an ancestor of the control.
  return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

// The next widget that the Tab key can reach, disabled ones included.
QWidget* NextTabStop(QWidget& from) {
  // Walks the focus chain starting after from and returns the first widget whose policy has the
  // TabFocus bit, whether it is enabled or not. If the chain wraps round without finding one, from
  // itself is returned, which ends the loop in tabOrder.
  for (QWidget* next = from.nextInFocusChain(); next != &from; next = next->nextInFocusChain()) {
    if (next->focusPolicy() & Qt::TabFocus) return next;
  }
  return &from;
}

// Paints as the view's own delegate does and remembers how the view asked it to cut the text.
class WatchingDelegate final : public QStyledItemDelegate {
 public:
  // own_ is a reference and does not own the delegate, so the view's delegate must outlive this
  // object.
  explicit WatchingDelegate(QAbstractItemDelegate& own) : own_(own) {}
  // Both fields are mutable because paint is const. They hold the values from the most recent
  // paint.
  mutable std::optional<Qt::TextElideMode> elideMode;
  mutable int textWidth = 0;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    elideMode = option.textElideMode;
    // The cell width minus the icon width gives the room left for the text, which is compared
    // against the address's width later.
    textWidth = option.rect.width() - option.decorationSize.width();
    own_.paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Sizes are forwarded unchanged so that the layout is the same as with the view's own
    // delegate.
    return own_.sizeHint(option, index);
  }

 private:
  QAbstractItemDelegate& own_;
};

}  // namespace

class Form1StartTest : public QObject {
  Q_OBJECT

 private slots:
  void windowFrame();
  void controls_data();
  void controls();
  void statusLine();
  void tabOrder();
  void filterSwitch_data();
  void filterSwitch();
  void clearOnEmptyList();
  void deleteMarkedKeepsTheRestSorted();
  void arrangementCycle();
  void listStaysDropTargetInEveryArrangement();
  void longAddressIsCutAtItsEnd();
  void pictureButtonsAndBanner();
  void endWithoutWorkAsksNothing();
  void accessKeyEndsProgram();
  void closeBoxSavesPlacementOnce();
};

void Form1StartTest::windowFrame() {
  WindowHarness h;
  const quorvex::Form1& w = *h.window;
  QCOMPARE(w.objectName(), QStringLiteral("Form1"));
  QCOMPARE(w.windowTitle(), QStringLiteral("Quorvex"));
  // A minimum equal to the maximum fixes the size at 609 by 355.
  QCOMPARE(w.minimumSize(), QSize(609, 355));
  QCOMPARE(w.maximumSize(), QSize(609, 355));
  QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!w.windowIcon().isNull());
  // The placement-restoring hook has run exactly once while the window was being built.
  QCOMPARE(h.hooks.restored, 1);
  QVERIFY(!w.FilteringBusy());
  QVERIFY(!w.SavingBusy());
}

// Rows with index -1 name controls that have no index. The text boxes start disabled, and
// filterSwitch shows that their check boxes enable them. The ampersand in a caption marks the
// access key.
void Form1StartTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("place");  // in window pixels
  QTest::addColumn<bool>("enabled");

  // Controls inside Frame1 lie at the frame's place (136, 4) plus their own.
  QTest::newRow("Frame1") << "Frame1" << 1
                          << "Liste der bisher gefundenen Adressen (Zu filternde Dateien hier hinein ziehen)"
                          << QRect(136, 4, 468, 256) << true;
  QTest::newRow("Liste") << "Liste" << -1 << "" << QRect(148, 24, 445, 197) << true;
  QTest::newRow("Btn(1)") << "Btn" << 1 << "Markierte &Namen löschen" << QRect(148, 228, 160, 21) << true;
  QTest::newRow("Btn(0)") << "Btn" << 0 << "&Liste löschen" << QRect(322, 228, 120, 21) << true;
  QTest::newRow("Btn(5)") << "Btn" << 5 << "Liste &sichern ..." << QRect(456, 228, 136, 21) << true;
  QTest::newRow("OLXImpCHK") << "OLXImpCHK" << -1 << "Für Import nach Outlook (Express) vorbereiten"
                             << QRect(6, 266, 281, 17) << true;
  QTest::newRow("AdrTextFragChk(0)") << "AdrTextFragChk" << 0 << "Adressen müssen folgenden Text enthalten:"
                                     << QRect(6, 288, 239, 17) << true;
  QTest::newRow("AdrTextFragTB(0)") << "AdrTextFragTB" << 0 << "" << QRect(248, 286, 177, 19) << false;
  QTest::newRow("AdrTextFragChk(1)") << "AdrTextFragChk" << 1 << "Adressen dürfen folg. Text nicht enthalten:"
                                     << QRect(6, 310, 239, 17) << true;
  QTest::newRow("AdrTextFragTB(1)") << "AdrTextFragTB" << 1 << "" << QRect(248, 308, 177, 19) << false;
  QTest::newRow("Btn(25)") << "Btn" << 25 << "&Info" << QRect(432, 268, 55, 61) << true;
  QTest::newRow("Btn(10)") << "Btn" << 10 << "&Hilfe" << QRect(490, 268, 55, 61) << true;
  QTest::newRow("Btn(9)") << "Btn" << 9 << "&Ende" << QRect(548, 268, 55, 61) << true;
  QTest::newRow("Image3") << "Image3" << -1 << "" << QRect(6, 10, 123, 209) << true;
  QTest::newRow("Image1") << "Image1" << -1 << "" << QRect(6, 228, 123, 32) << true;
  QTest::newRow("SBAR") << "SBAR" << -1 << "" << QRect(0, 334, 609, 21) << true;
}

// Beyond caption, place and enabled state, each control is checked by its type: check boxes start
// unchecked, text boxes start empty, tool buttons show text under a 32 by 32 icon, and labels
// carry a picture.
void Form1StartTest::controls() {
  QFETCH(QString, name);
  QFETCH(int, index);
  QFETCH(QString, caption);
  QFETCH(QRect, place);
  QFETCH(bool, enabled);
  WindowHarness h;
  QWidget* control = Control(*h.window, name, index);
  QVERIFY2(control, qPrintable(name));
  QCOMPARE(Caption(*control), caption);
  QCOMPARE(PlaceInWindow(*h.window, *control), place);
  QCOMPARE(control->isEnabled(), enabled);
  if (auto* check = qobject_cast<QCheckBox*>(control)) QCOMPARE(check->checkState(), Qt::Unchecked);
  if (auto* text = qobject_cast<QLineEdit*>(control)) QVERIFY(text->text().isEmpty());
  if (auto* picture = qobject_cast<QToolButton*>(control)) {
    QCOMPARE(picture->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(picture->iconSize(), QSize(32, 32));
    QVERIFY(!picture->icon().isNull());
  }
  if (auto* label = qobject_cast<QLabel*>(control)) QVERIFY(!label->pixmap().isNull());
}

void Form1StartTest::statusLine() {
  WindowHarness h;
  const quorvex::StatusLine& sbar = *h.window->Controls().sbar;
  // Panel 1 is empty at start, whereas clearing an empty list writes "0 Einträge" into it.
  QCOMPARE(h.Panel(1), QString());
  QCOMPARE(h.Panel(2), QStringLiteral("Zu filternde Dateien in die Liste ziehen ..."));
  QCOMPARE(h.Panel(3), QStringLiteral("10:24"));
  QCOMPARE(h.Panel(4), QStringLiteral("05.07.2004"));
  int left = 0;
  // The panels lie edge to edge from x 0. With widths 96, 316, 96 and 96, their left edges are 0,
  // 96, 412 and 508.
  for (int panel = 1; panel <= 4; ++panel) {
    const QRect place = sbar.Panel(panel).geometry();
    QCOMPARE(place.left(), left);
    QCOMPARE(place.width(), quorvex::StatusLine::kPanelWidths[static_cast<std::size_t>(panel - 1)]);
    left += place.width();
  }
  QCOMPARE(QList<int>({96, 316, 96, 96}), QList<int>(quorvex::StatusLine::kPanelWidths.begin(),
                                                   quorvex::StatusLine::kPanelWidths.end()));
}

// The expected order has Btn(9), Btn(10), Btn(25), which is the reverse of their left-to-right
// places (548, 490, 432).
void Form1StartTest::tabOrder() {
  WindowHarness h;
  const QStringList expected{"Liste",     "Btn(1)",            "Btn(0)",           "Btn(5)",
                             "Btn(9)",    "Btn(10)",           "Btn(25)",          "OLXImpCHK",
                             "AdrTextFragChk(0)", "AdrTextFragTB(0)", "AdrTextFragChk(1)", "AdrTextFragTB(1)"};
  QStringList seen;
  QWidget* stop = h.window->Controls().liste;
  do {
    // ControlIndex is negative for controls without an index, which are then recorded by name
    // alone.
    const int index = quorvex::ControlIndex(*stop);
    seen << (index < 0 ? stop->objectName() : QStringLiteral("%1(%2)").arg(stop->objectName()).arg(index));
    stop = NextTabStop(*stop);
  } while (stop != h.window->Controls().liste && seen.size() <= expected.size());
  QCOMPARE(seen, expected);
}

void Form1StartTest::filterSwitch_data() {
  QTest::addColumn<int>("index");
  QTest::newRow("must contain") << 0;
  QTest::newRow("must not contain") << 1;
}

void Form1StartTest::filterSwitch() {
  QFETCH(int, index);
  WindowHarness h;
  auto* check = quorvex::FindControl<QCheckBox>(*h.window, QStringLiteral("AdrTextFragChk"), index);
  auto* text = quorvex::FindControl<QLineEdit>(*h.window, QStringLiteral("AdrTextFragTB"), index);
  auto* other = quorvex::FindControl<QLineEdit>(*h.window, QStringLiteral("AdrTextFragTB"), 1 - index);
  // The click lands 6 pixels in, at half the height, which is on the check box's indicator.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  QVERIFY(check->isChecked());
  QVERIFY(text->isEnabled());
  // Ticking one filter enables only its own text box.
  QVERIFY(!other->isEnabled());
  text->setText(QStringLiteral(".de"));
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  QVERIFY(!text->isEnabled());
  // Unticking disables the box but keeps what was typed in it.
  QCOMPARE(text->text(), QStringLiteral(".de"));
}

void Form1StartTest::clearOnEmptyList() {
  WindowHarness h;
  QTest::mouseClick(&h.Btn(0), Qt::LeftButton);
  QCOMPARE(h.Rows(), QStringList());
  QCOMPARE(h.Panel(1), QStringLiteral("0 Einträge"));
}

void Form1StartTest::deleteMarkedKeepsTheRestSorted() {
  WindowHarness h;
  TempTree tree;
  // The file order is zz, yy, bb, aa, mm. Each found address goes on top, so the rows come out
  // reversed as mm, aa, bb, yy, zz.
  const QString file = tree.Write("a.txt", "zz@q.de yy@q.de bb@q.de aa@q.de mm@q.de");
  QVERIFY(h.DropPathsAndWait({file}));
  QCOMPARE(h.Rows(), QStringList({"mm@q.de", "aa@q.de", "bb@q.de", "yy@q.de", "zz@q.de"}));
  QListView& liste = *h.window->Controls().liste;
  // Rows 1 and 3 are aa and yy. Deleting them leaves mm, bb, zz, which the deletion sorts to bb,
  // mm, zz.
  liste.selectionModel()->select(liste.model()->index(1, 0), QItemSelectionModel::Select);
  liste.selectionModel()->select(liste.model()->index(3, 0), QItemSelectionModel::Select);
  QTest::mouseClick(&h.Btn(1), Qt::LeftButton);
  QCOMPARE(h.Rows(), QStringList({"bb@q.de", "mm@q.de", "zz@q.de"}));
  QCOMPARE(h.Panel(1), QStringLiteral("3 Einträge"));
  // From now on new rows take their sorted place.
  QVERIFY(h.DropPathsAndWait({tree.Write("b.txt", "cc@q.de")}));
  // cc is merged in between bb and mm instead of going on top.
  QCOMPARE(h.Rows(), QStringList({"bb@q.de", "cc@q.de", "mm@q.de", "zz@q.de"}));
}

void Form1StartTest::arrangementCycle() {
  WindowHarness h;
  const auto& liste = *h.window->Controls().liste;
  // The QVERIFY confirms that no child widget covers this point, so the click reaches the window
  // itself.
  const QPoint freeArea(300, 263);  // between the frame and the export option
  QVERIFY(h.window->childAt(freeArea) == nullptr);
  const int start = liste.Arrangement();
  QList<int> seen;
  for (int click = 0; click < 3; ++click) {
    QTest::mouseClick(h.window.get(), Qt::LeftButton, {}, freeArea);
    seen << liste.Arrangement();
  }
  // Each click advances the arrangement modulo 3. For a start of 2, the values seen are 0, 1, 2.
  QCOMPARE(seen, QList<int>({(start + 1) % 3, (start + 2) % 3, start}));
  const QList<QListView::Flow> flows{QListView::LeftToRight, QListView::TopToBottom, QListView::LeftToRight};
  // After three clicks the cycle has come back round, so the flow must be the start's again.
  // Arrangements 0 and 2 flow LeftToRight, and 1 flows TopToBottom.
  QCOMPARE(liste.flow(), flows[start]);
  // Clicks on controls, the frame included, do not count as clicks on the window.
  QTest::mouseClick(h.window->Controls().image3, Qt::LeftButton);
  // (3, 250) lies inside Frame1 but outside the list.
  QTest::mouseClick(h.window->Controls().frame1, Qt::LeftButton, {}, QPoint(3, 250));
  QTest::mouseClick(h.window->Controls().sbar, Qt::LeftButton);
  QCOMPARE(liste.Arrangement(), start);
  // None of these clicks fired the home-page hook.
  QCOMPARE(h.hooks.homePage, 0);
}

void Form1StartTest::listStaysDropTargetInEveryArrangement() {
  WindowHarness h;
  TempTree tree;
  QStringList expected;
  for (int arrangement = 0; arrangement < 3; ++arrangement) {
    h.window->NextArrangement();
    const QString address = QStringLiteral("drop%1@example.com").arg(arrangement);
    QVERIFY(h.window->Controls().liste->viewport()->acceptDrops());
    QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("%1.txt").arg(arrangement), address.toLatin1())}));
    // Each new row goes on top, so the expected list ends as drop2, drop1, drop0.
    expected.prepend(address);
  }
  QCOMPARE(h.Rows(), expected);
}

// Cut in the middle, a long address looked like a whole, different address.
void Form1StartTest::longAddressIsCutAtItsEnd() {
  WindowHarness h;
  TempTree tree;
  const QString address =
      QStringLiteral("vertrieb.und.kundenbetreuung.sued-west@niederlassung-musterstadt.beispiel-unternehmen.de");
  QVERIFY(h.DropPathsAndWait({tree.Write(QStringLiteral("lang.txt"), address.toLatin1())}));
  quorvex::AddressListView& liste = *h.window->Controls().liste;
  h.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
  // The view's own delegate is wrapped rather than replaced, so painting looks as it normally does
  // while the elide mode is recorded.
  QAbstractItemDelegate* own = liste.itemDelegate();
  WatchingDelegate watching(*own);
  liste.setItemDelegate(&watching);
  for (int arrangement = 0; arrangement < quorvex::AddressListView::kArrangementCount; ++arrangement) {
    liste.SetArrangement(arrangement);
    // Cleared so that only a paint done under the new arrangement counts.
    watching.elideMode.reset();
    // The view lays its items out again from the event loop.
    QTRY_VERIFY(([&] {
      liste.viewport()->repaint();
      return watching.elideMode.has_value();
    }()));
    QCOMPARE(*watching.elideMode, Qt::ElideRight);
    // It really is too long for its cell.
    QVERIFY(QFontMetrics(liste.font()).horizontalAdvance(address) > watching.textWidth);

    // Shown whole as the tooltip, with where it was found on the line below.
    const QRect item = liste.visualRect(liste.model()->index(0, 0));
    QVERIFY(!item.isEmpty());
    // Hides any tooltip left over from the previous arrangement. Otherwise the isVisible check
    // could pass on a stale tooltip.
    QToolTip::hideText();
    // A ToolTip help event at the item's centre, carrying both local and global positions, is the
    // same request the view receives when the mouse hovers.
    QHelpEvent help(QEvent::ToolTip, item.center(), liste.viewport()->mapToGlobal(item.center()));
    QApplication::sendEvent(liste.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text().section(QLatin1Char('\n'), 0, 0), address);
    QVERIFY(QToolTip::text().section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Gefunden in: /")));
  }
  // setItemDelegate does not take ownership, so the own delegate is restored before watching goes
  // out of scope.
  liste.setItemDelegate(own);
}

void Form1StartTest::pictureButtonsAndBanner() {
  WindowHarness h;
  QTest::mouseClick(&h.Btn(10), Qt::LeftButton);
  QTest::mouseClick(&h.Btn(25), Qt::LeftButton);
  QTest::mouseClick(h.window->Controls().image1, Qt::LeftButton);
  // Each picture button and the banner has fired its own hook once, and no dialog appeared.
  QCOMPARE(h.hooks.help, 1);
  QCOMPARE(h.hooks.about, 1);
  QCOMPARE(h.hooks.homePage, 1);
  const QLabel& banner = *h.window->Controls().image1;
  QCOMPARE(banner.toolTip(),
           QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvanne-Programme kennenzulernen ..."));
  // BitmapCursor means the banner sets a cursor of its own instead of a standard shape.
  QCOMPARE(banner.cursor().shape(), Qt::BitmapCursor);
  QVERIFY(h.dialogs.calls.empty());
  // Any other index does nothing.
  for (int index : {2, 3, 4, 6, 7, 8, 11, 24, 26, -1}) h.window->RunCommand(index);
  QCOMPARE(h.hooks.saved, 0);
  QVERIFY(h.dialogs.calls.empty());
}

void Form1StartTest::endWithoutWorkAsksNothing() {
  WindowHarness h;
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  QTest::mouseClick(&h.Btn(9), Qt::LeftButton);
  QCOMPARE(ended.count(), 1);
  QVERIFY(h.dialogs.calls.empty());
  // With no work running, ending saves the placement once without asking first.
  QCOMPARE(h.hooks.saved, 1);
  QVERIFY(!h.window->isVisible());
}

void Form1StartTest::accessKeyEndsProgram() {
  WindowHarness h;
  h.window->show();
  h.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  QTest::keyClick(h.window.get(), Qt::Key_E, Qt::AltModifier);
  // Alt+E fires the "&Ende" access key. QTRY allows for the shortcut being delivered through the
  // event loop.
  QTRY_COMPARE(ended.count(), 1);
}

void Form1StartTest::closeBoxSavesPlacementOnce() {
  WindowHarness h;
  h.window->show();
  QSignalSpy ended(h.window.get(), &quorvex::Form1::programEnded);
  h.window->close();
  // The second ending must not save the placement again or emit programEnded a second time.
  h.window->EndProgram();  // a late second ending changes nothing
  QCOMPARE(h.hooks.saved, 1);
  QCOMPARE(ended.count(), 1);
  QVERIFY(h.dialogs.calls.empty());
}

// QTEST_MAIN supplies main(), and the .moc include is needed for the Q_OBJECT class in this file.
QTEST_MAIN(Form1StartTest)
#include "form1_start_test.moc"
