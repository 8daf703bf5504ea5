// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/info_form.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "support/info_text.h"
#include "support/logo_label.h"
#include "support/shell_open.h"
#include "support/support_texts.h"
#include "support/web_links.h"
#include "support/window_placement.h"

namespace quorvex {

namespace {

// Pixel layout of the client area; only the height follows the text.
constexpr int kLogoLeft = 6, kLogoTop = 12, kLogoWidth = 61, kLogoBottomGap = 3;
constexpr int kLabelLeft = 76, kLabelTop = 8, kLabelWidth = 541, kLabelToLine = 3;
constexpr int kLineLeft = 76, kLineRight = 620, kLineHeight = 2;
constexpr int kLineToButtons = 8, kButtonHeight = 37, kBottomMargin = 8;
constexpr int kUpdateLeft = 76, kUpdateWidth = 177;
constexpr int kMailLeft = 432, kMailWidth = 105;
constexpr int kCloseLeft = 546, kCloseWidth = 75;

QFont InfoFont() {
  QFont font;
  const QString family = ChooseInfoFontFamily(QFontDatabase::families());
  if (family.isEmpty()) {
    font.setStyleHint(QFont::SansSerif);
  } else {
    font.setFamily(family);
  }
  font.setPointSizeF(kInfoFontPointSize);
  font.setWeight(QFont::Normal);
  return font;
}

constexpr int kCaptionPadding = 12;
constexpr double kSmallestPointSize = 6.5;

// The caption as the button shows it in this font: on one line, or broken onto two.
QString CaptionInFont(const QString& caption, int buttonWidth, const QFont& font, bool* fits) {
  const QFontMetrics metrics(font);
  const auto widthOf = [&metrics](const QString& line) { return metrics.horizontalAdvance(line); };
  const int available = buttonWidth - kCaptionPadding;
  const QString text = BreakCaptionIntoTwoLines(caption, available, widthOf);
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, widthOf(QString(line).remove(QLatin1Char('&'))));
  }
  *fits = widest <= available && metrics.lineSpacing() * 2 <= kButtonHeight - 4;
  return text;
}

struct ButtonPlan {
  QPushButton* button;
  QString caption;
  int width;
};

// The long captions take two lines inside the buttons' fixed size. Desktop fonts differ in
// width; where a caption would still not fit, all three buttons get a smaller font (the same
// one, so the row looks even) rather than a caption being cut off.
void FitCaptions(const std::vector<ButtonPlan>& buttons) {
  QFont font = buttons.front().button->font();
  for (;;) {
    bool allFit = true;
    for (const ButtonPlan& plan : buttons) {
      bool fits = false;
      CaptionInFont(plan.caption, plan.width, font, &fits);
      allFit = allFit && fits;
    }
    if (allFit || font.pointSizeF() - 0.5 < kSmallestPointSize) break;
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  for (const ButtonPlan& plan : buttons) {
    bool fits = false;
    plan.button->setFont(font);
    plan.button->setText(CaptionInFont(plan.caption, plan.width, font, &fits));
  }
}

QPushButton* MakeButton(int width, QWidget* parent) {
  auto* button = new QPushButton(parent);
  // No default button: Enter acts on the focused button (see keyPressEvent); Escape closes.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFixedSize(width, kButtonHeight);
  return button;
}

}  // namespace

InfoForm::InfoForm(WebEndpoints endpoints, VersionTexts versions, int year, UrlOpener& opener)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      endpoints_(std::move(endpoints)),
      versions_(std::move(versions)),
      opener_(opener),
      composedText_(ComposeInfoText(versions_.shortInBrackets, year, WebHostInCapitals(endpoints_))) {
  setObjectName(QStringLiteral("InfoForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The dialog stands beside the main window; closing the main window alone ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(InfoTitle());
  CreateControls();
  LayOutControls();
  ConnectActions();
  PlaceOnScreen();
}

void InfoForm::CreateControls() {
  logo_ = new LogoLabel(this);

  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("Label"));
  label_->setFont(InfoFont());
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QString shown = composedText_;
  label_->setText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line_ = line;

  // Created in tab order; the first one has the focus when the dialog opens.
  updateButton_ = MakeButton(kUpdateWidth, this);
  mailButton_ = MakeButton(kMailWidth, this);
  closeButton_ = MakeButton(kCloseWidth, this);
  FitCaptions({{updateButton_, text::kInfoUpdateButton, kUpdateWidth},
               {mailButton_, text::kInfoMailButton, kMailWidth},
               {closeButton_, text::kInfoCloseButton, kCloseWidth}});
  updateButton_->setFocus();
}

void InfoForm::LayOutControls() {
  const int labelHeight = label_->heightForWidth(kLabelWidth);
  label_->setGeometry(kLabelLeft, kLabelTop, kLabelWidth, labelHeight);
  const int lineTop = kLabelTop + labelHeight + kLabelToLine;
  line_->setGeometry(kLineLeft, lineTop, kLineRight - kLineLeft + 1, kLineHeight);
  const int buttonTop = lineTop + kLineHeight + kLineToButtons;
  updateButton_->move(kUpdateLeft, buttonTop);
  mailButton_->move(kMailLeft, buttonTop);
  closeButton_->move(kCloseLeft, buttonTop);
  const int clientHeight = buttonTop + kButtonHeight + kBottomMargin;
  logo_->setGeometry(kLogoLeft, kLogoTop, kLogoWidth, clientHeight - kLogoTop - kLogoBottomGap);
  setFixedSize(kClientWidth, clientHeight);
}

void InfoForm::ConnectActions() {
  connect(updateButton_, &QPushButton::clicked, this, [this] { OpenUpdateQuery(opener_, endpoints_, versions_); });
  connect(mailButton_, &QPushButton::clicked, this, [this] { WriteSupportMail(opener_, endpoints_, versions_); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(logo_, &LogoLabel::clicked, this, [this] { OpenHomePage(opener_, endpoints_); });
}

void InfoForm::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect screenPixels = screen ? screen->geometry() : QRect();
  if (PlaceInfoAtScreenCorner(screenPixels.size())) {
    move(screenPixels.topLeft());
  } else {
    CenterOnScreen(*this);
  }
}

void InfoForm::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  if (enter && focused && focused->parentWidget() == this) {
    focused->click();
    return;
  }
  // Escape closes the dialog, as the close button does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace quorvex
