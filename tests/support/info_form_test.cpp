// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/info_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <ostream>

#include "support/about_dialog.h"
#include "support/info_text.h"
#include "support/logo_label.h"
#include "support_fakes.h"

namespace quorvex {
namespace {

// Fixed addresses and version texts, so the composed text, the update address and the mail subject
// can be compared exactly; "1.8.8" ends up as ver=, " (V1.8)" in the text and subject, "Linux" and
// "6.1.0" in the subject, and "6.1.0" again as win=.
const WebEndpoints kEndpoints{QStringLiteral("https://www.korvanne.example/"),
                              QStringLiteral("https://www.korvanne.example"), QStringLiteral("support@korvanne.example")};
const VersionTexts kVersions{QStringLiteral("1.8.8"), QStringLiteral(" (V1.8)"), QStringLiteral("Linux"),
                             QStringLiteral("6.1.0")};

// The expected text for 2024, as UTF-8 bytes read with fromUtf8; \r\r separates its paragraphs.
const QString kText2024 = QString::fromUtf8(
    "Quorvex (V1.8) \xE2\x80\x93 ... filtert im Nu E-Mail-Adressen aus beliebigen Dateien.\r\r"
    "Copyright \xC2\xA9 2024 Korvanne Software\r\r"
    "Verbesserungsvorschl\xC3\xA4ge sind mir immer gern willkommen. Weitere interessante Tools und Infos "
    "finden Sie auf meiner Web-Site unter WWW.KORVANNE.EXAMPLE");

// Lets widgets closed with WA_DeleteOnClose actually go.
void DeleteClosedWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Turns a caption wrapped onto two lines back into its one-line form: "&Fenster\nschliessen"
// becomes "&Fenster schliessen".
QString AsShown(QString caption) { return caption.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

TEST(InfoText, ComposedExactly) {
  EXPECT_EQ(ComposeInfoText(QStringLiteral(" (V1.8)"), 2024, QStringLiteral("WWW.KORVANNE.EXAMPLE")), kText2024);
  EXPECT_EQ(InfoTitle(), QString::fromUtf8("Info \xC3\xBC" "ber Quorvex"));
}

struct CornerCase {
  int width, height;
  bool corner;
  friend void PrintTo(const CornerCase& c, std::ostream* out) { *out << c.width << 'x' << c.height; }
};

class PlaceAtCornerTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(PlaceAtCornerTest, SmallScreensInEitherDirection) {
  EXPECT_EQ(PlaceInfoAtScreenCorner(QSize(GetParam().width, GetParam().height)), GetParam().corner)
      << GetParam().width << " x " << GetParam().height;
}

// The cases pin down the rule: a width of at most 640 or a height of at most 480 is enough for the
// corner (1024x480, 640x1024), while 641x481 and 1920x1080 are not.
INSTANTIATE_TEST_SUITE_P(Cases, PlaceAtCornerTest,
                         ::testing::Values(CornerCase{640, 480, true}, CornerCase{641, 481, false},
                                           CornerCase{1024, 480, true}, CornerCase{640, 1024, true},
                                           CornerCase{1920, 1080, false}));

struct FontCase {
  QStringList installed;
  const char* chosen;
  friend void PrintTo(const FontCase& c, std::ostream* out) { *out << c.installed.join(QLatin1Char(',')).toStdString(); }
};

class InfoFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(InfoFontTest, ArialOrOneWithItsMetrics) {
  EXPECT_EQ(ChooseInfoFontFamily(GetParam().installed), QString::fromUtf8(GetParam().chosen));
}

// Arial is found whatever its case ("arial" gives "Arial"), Liberation Sans is preferred to Arimo
// whatever order they are listed in, and with none of the three installed the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoFontTest,
    ::testing::Values(FontCase{{"DejaVu Sans", "Liberation Sans", "Arial"}, "Arial"},
                      FontCase{{"arial"}, "Arial"}, FontCase{{"Arimo", "Liberation Sans"}, "Liberation Sans"},
                      FontCase{{"DejaVu Sans", "Arimo"}, "Arimo"}, FontCase{{"DejaVu Sans"}, ""}, FontCase{{}, ""}));

// Width counts characters. At 18 the caption stays whole and at 17 it breaks at its only blank;
// "aa bb cc dd ee" at 10 can split 5|8 or 8|5, equally even, and the earlier blank is taken.
TEST(BreakCaption, OnlyWhenTooWideAndAtTheMostEvenBlank) {
  const auto width = [](const QString& line) { return static_cast<int>(line.size()); };
  EXPECT_EQ(BreakCaptionIntoTwoLines(QStringLiteral("&Fenster schliessen"), 18, width),
            QStringLiteral("&Fenster schliessen"));
  EXPECT_EQ(BreakCaptionIntoTwoLines(QStringLiteral("&Fenster schliessen"), 17, width),
            QStringLiteral("&Fenster\nschliessen"));
  EXPECT_EQ(BreakCaptionIntoTwoLines(QStringLiteral("aa bb cc dd ee"), 10, width), QStringLiteral("aa bb\ncc dd ee"));
}

// MakeAbout hands the dialog a year supplier that counts its calls, so a test can tell when the
// text was composed; TearDown deletes closed dialogs so none outlives its test.
class InfoFormTest : public ::testing::Test {
 protected:
  void TearDown() override { DeleteClosedWidgets(); }

  AboutDialog MakeAbout() {
    return AboutDialog(kEndpoints, [] { return kVersions; },
                       [this] {
                         ++yearCalls;
                         return year;
                       },
                       opener);
  }

  testing::RecordingUrlOpener opener;
  int year = 2024;
  int yearCalls = 0;
};

TEST_F(InfoFormTest, ShowsTitleAndComposedText) {
  AboutDialog about = MakeAbout();
  about.ShowAbout();
  InfoForm* form = about.OpenForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), InfoTitle());
  EXPECT_EQ(form->ComposedText(), kText2024);
  // Each carriage return is shown as a line break.
  EXPECT_EQ(form->TextLabel()->text(), QString(kText2024).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  // The text label's own point size, independent of the desktop's font.
  EXPECT_DOUBLE_EQ(form->TextLabel()->font().pointSizeF(), 9.75);
}

TEST_F(InfoFormTest, ModelessWithoutOwnerAndOnlyOnce) {
  AboutDialog about = MakeAbout();
  about.ShowAbout();
  InfoForm* first = about.OpenForm();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), nullptr);
  EXPECT_FALSE(first->isModal());

  // The changed year would show in a newly composed text, and a second call would raise yearCalls
  // to 2.
  year = 2031;  // a second call only raises the open dialog; it is not composed again
  about.ShowAbout();
  EXPECT_EQ(about.OpenForm(), first);
  EXPECT_EQ(yearCalls, 1);
  EXPECT_EQ(first->ComposedText(), kText2024);
  // The raised dialog is the same top-level window, not a second one beside it.
  EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
}

TEST_F(InfoFormTest, ClosedDialogIsGoneAndTheNextOneTakesTheYearAgain) {
  AboutDialog about = MakeAbout();
  about.ShowAbout();
  // Closing schedules the form's deletion; only after the deferred delete is processed does
  // OpenForm report no dialog.
  ASSERT_TRUE(about.OpenForm()->close());
  DeleteClosedWidgets();
  EXPECT_EQ(about.OpenForm(), nullptr);

  // The next ShowAbout asks for the year again, so the new year appears in the text.
  year = 2025;
  about.ShowAbout();
  ASSERT_NE(about.OpenForm(), nullptr);
  EXPECT_TRUE(about.OpenForm()->ComposedText().contains(QStringLiteral("Copyright © 2025 Korvanne Software")));
}

// A form built directly, without AboutDialog, so its buttons can be inspected in isolation.
TEST_F(InfoFormTest, ButtonsCaptionsAccessKeysAndNoDefault) {
  InfoForm form(kEndpoints, kVersions, 2024, opener);
  const struct {
    QPushButton* button;
    QString caption;
    QKeySequence accessKey;
  } expected[] = {
      {form.UpdateButton(), QStringLiteral("Auf Korvanne nach neuer &Version dieser Software suchen"),
       QKeySequence(Qt::ALT | Qt::Key_V)},
      {form.MailButton(), QStringLiteral("&E-Mail an Korvanne schreiben"), QKeySequence(Qt::ALT | Qt::Key_E)},
      {form.CloseButton(), QStringLiteral("&Fenster schliessen"), QKeySequence(Qt::ALT | Qt::Key_F)},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(AsShown(e.button->text()), e.caption);
    EXPECT_EQ(QKeySequence::mnemonic(e.button->text()), e.accessKey) << e.caption.toStdString();
    // No button is default or auto-default, so Enter is never redirected to one; the key test
    // below depends on this.
    EXPECT_FALSE(e.button->isDefault());
    EXPECT_FALSE(e.button->autoDefault());
    EXPECT_TRUE(e.button->toolTip().isEmpty());
    // Every line of a wrapped caption fits inside its button, in the buttons' own font: shrunk
    // to fit, the captions were about 8 pixels high.
    EXPECT_EQ(e.button->font(), QApplication::font(e.button)) << e.caption.toStdString();
    const QFontMetrics metrics(e.button->font());
    const QStringList lines = e.button->text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      // The access-key ampersand is not drawn, so it is removed before measuring.
      EXPECT_LT(metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))), e.button->width()) << line.toStdString();
    }
    // All lines of the caption, at the font's line spacing, must fit the button's height.
    EXPECT_LE(static_cast<int>(lines.size()) * metrics.lineSpacing(), e.button->height()) << e.caption.toStdString();
  }
  EXPECT_TRUE(form.UpdateButton()->text().contains(QLatin1Char('\n')));  // far too long for one line
  // Tab order: update, e-mail, close; the first has the focus when the dialog opens.
  EXPECT_EQ(form.UpdateButton()->nextInFocusChain(), form.MailButton());
  EXPECT_EQ(form.MailButton()->nextInFocusChain(), form.CloseButton());
  EXPECT_EQ(form.focusWidget(), form.UpdateButton());
}

TEST_F(InfoFormTest, EscapeClosesAndEnterActsOnTheFocusedButton) {
  AboutDialog about = MakeAbout();
  about.ShowAbout();
  InfoForm* form = about.OpenForm();
  ASSERT_NE(form, nullptr);

  // Escape closes the dialog, whichever button has the focus, and opens nothing.
  form->MailButton()->setFocus();
  // Escape on the mail button closes the dialog without clicking it: no request reaches the
  // opener.
  QTest::keyClick(form->MailButton(), Qt::Key_Escape);
  DeleteClosedWidgets();
  EXPECT_EQ(about.OpenForm(), nullptr);
  EXPECT_TRUE(opener.requests.empty());

  about.ShowAbout();
  form = about.OpenForm();
  ASSERT_NE(form, nullptr);
  form->MailButton()->setFocus();
  // Return acts on the focused mail button and sends one mailto request.
  QTest::keyClick(form->MailButton(), Qt::Key_Return);
  ASSERT_EQ(opener.requests.size(), 1u);
  EXPECT_EQ(opener.requests[0].url.scheme(), QStringLiteral("mailto"));

  form->CloseButton()->setFocus();
  // Key_Enter, the keypad's key, works as well as Return: on the close button it closes the
  // dialog.
  QTest::keyClick(form->CloseButton(), Qt::Key_Enter);
  DeleteClosedWidgets();
  EXPECT_EQ(about.OpenForm(), nullptr);
}

TEST_F(InfoFormTest, ButtonsAndLogoOpenTheirAddresses) {
  InfoForm form(kEndpoints, kVersions, 2024, opener);
  form.show();
  form.UpdateButton()->click();
  form.MailButton()->click();
  QTest::mouseClick(form.Logo(), Qt::LeftButton);
  // One request per click, recorded in click order: update button, mail button, logo.
  ASSERT_EQ(opener.requests.size(), 3u);

  EXPECT_EQ(opener.requests[0].url.toString(),
            QStringLiteral("https://www.korvanne.example/?find_update&app=quorvex&ver=1.8.8&win=6.1.0"));
  EXPECT_EQ(opener.requests[0].state, WindowState::Maximised);

  EXPECT_EQ(opener.requests[1].url.path(), QStringLiteral("support@korvanne.example"));
  // The subject is read fully decoded, so the comparison ignores how the blanks and brackets are
  // encoded in the URL.
  EXPECT_EQ(QUrlQuery(opener.requests[1].url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Ihre Software Quorvex (V1.8) unter Linux 6.1.0"));
  EXPECT_EQ(opener.requests[1].state, WindowState::Normal);

  EXPECT_EQ(opener.requests[2].url, QUrl(kEndpoints.homePage));
  EXPECT_EQ(opener.requests[2].state, WindowState::Maximised);
  EXPECT_TRUE(form.isVisible());  // the links leave the dialog open
}

// Without a mail program the click did nothing visible; now the dialog says so, with the
// address and the subject to write by hand, and stays open.
TEST_F(InfoFormTest, NoMailProgramIsSaidWithTheSupportAddress) {
  testing::RecordingInformationBox box;
  InfoForm form(kEndpoints, kVersions, 2024, opener, &box);
  form.show();
  // opens = false makes the opener report failure, as when no mail program is set up.
  opener.opens = false;
  form.MailButton()->click();
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].parent, &form);
  EXPECT_EQ(box.shown[0].text, QStringLiteral("Es ist kein E-Mail-Programm eingerichtet.\r\rSchreiben Sie bitte an "
                                              "support@korvanne.example\rmit dem Betreff: Ihre Software Quorvex "
                                              "(V1.8) unter Linux 6.1.0"));
  EXPECT_TRUE(form.isVisible());
  // With a mail program nothing is said.
  opener.opens = true;
  form.MailButton()->click();
  // A successful second click adds no box, so the count stays at one.
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(InfoFormTest, LogoHasItsPictureTooltipAndOwnPointer) {
  InfoForm form(kEndpoints, kVersions, 2024, opener);
  LogoLabel* logo = form.Logo();
  EXPECT_EQ(logo->toolTip(),
            QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvanne-Programme kennenzulernen ..."));
  EXPECT_FALSE(logo->pixmap().isNull());
  // A bitmap cursor, not one of Qt's standard shapes.
  EXPECT_EQ(logo->cursor().shape(), Qt::BitmapCursor);
  const QBitmap pointer = logo->cursor().bitmap();
  EXPECT_EQ(pointer.size(), QSize(32, 32));
  // A press that ends outside the logo is no click.
  QTest::mousePress(logo, Qt::LeftButton);
  // The release lands 20 pixels right of the logo's edge: the press alone must open nothing.
  QTest::mouseRelease(logo, Qt::LeftButton, {}, QPoint(logo->width() + 20, 5));
  EXPECT_TRUE(opener.requests.empty());
}

TEST_F(InfoFormTest, FixedWidthAndHeightFittingTheText) {
  InfoForm form(kEndpoints, kVersions, 2024, opener);
  EXPECT_EQ(form.width(), 626);
  // Equal minimum and maximum sizes: the dialog cannot be resized.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  const QLabel* label = form.TextLabel();
  EXPECT_EQ(label->geometry().topLeft(), QPoint(76, 8));
  EXPECT_EQ(label->width(), 541);
  // The label is at least as tall as its text needs at width 541, so no line is cut off.
  EXPECT_GE(label->height(), label->heightForWidth(541));
  const int buttonTop = form.UpdateButton()->y();
  EXPECT_GT(buttonTop, label->geometry().bottom());
  // All three buttons share one top and one height; the left edges and widths are the designed
  // ones.
  for (const auto& [button, left, width] : {std::tuple{form.UpdateButton(), 76, 177},
                                            std::tuple{form.MailButton(), 432, 105},
                                            std::tuple{form.CloseButton(), 546, 75}}) {
    // The designed height, or more where the desktop's font needs more lines; one row.
    EXPECT_EQ(button->geometry(), QRect(left, buttonTop, width, form.UpdateButton()->height()));
    EXPECT_GE(button->height(), 37);
  }
  // The form reaches below the button row, leaving a margin under it.
  EXPECT_GT(form.height(), buttonTop + form.UpdateButton()->height());
  EXPECT_EQ(form.Logo()->geometry().topLeft(), QPoint(6, 12));
  EXPECT_EQ(form.Logo()->width(), 61);
}

TEST_F(InfoFormTest, CentredOnAScreenLargerThan640By480) {
  InfoForm form(kEndpoints, kVersions, 2024, opener);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // On a screen of at most 640x480 the dialog goes to the corner instead, so the centring check
  // would not apply.
  ASSERT_FALSE(PlaceInfoAtScreenCorner(screen.size()));
  const QPoint centred((screen.width() - form.width()) / 2, (screen.height() - form.height()) / 2);
  // Up to 2 pixels of drift are allowed for rounding in the placement.
  EXPECT_LE((form.pos() - centred).manhattanLength(), 2);
}

TEST_F(InfoFormTest, OpenDialogDoesNotKeepTheProgramRunningAfterTheMainWindowCloses) {
  QWidget mainWindow;
  mainWindow.show();
  AboutDialog about = MakeAbout();
  about.ShowAbout();
  // Closes the main window once the event loop is running; with the dialog still open, exec must
  // then return 0.
  QTimer::singleShot(0, &mainWindow, &QWidget::close);
  // Were the dialog to keep the program alive, only this would end the loop.
  QTimer stuck;
  stuck.setSingleShot(true);
  // After 5 seconds this ends the loop with 1, failing the expectation, should the open dialog
  // keep the program alive.
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  stuck.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
}  // namespace quorvex
