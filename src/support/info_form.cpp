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
#include "support/information_box.h"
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
// Above and below a caption's lines inside its button.
constexpr int kCaptionVerticalPadding = 8;

// The caption as a button of that width shows it in font: on one line, or broken onto two
// lines of even length as designed; where those are still too wide for the desktop's font,
// broken at blanks onto as many lines as it takes.
QStringList CaptionLines(const QString& caption, int buttonWidth, const QFont& font) {
  const QFontMetrics metrics(font);
  const auto widthOf = [&metrics](const QString& line) { return metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))); };
  const int available = buttonWidth - kCaptionPadding;
  QStringList lines = BreakCaptionIntoTwoLines(caption, available, widthOf).split(QLatin1Char('\n'));
  if (std::all_of(lines.begin(), lines.end(), [&](const QString& line) { return widthOf(line) <= available; })) {
    return lines;
  }
  lines.clear();
  for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!lines.isEmpty() && widthOf(lines.last() + QLatin1Char(' ') + word) <= available) {
      lines.last() += QLatin1Char(' ') + word;
    } else {
      lines << word;
    }
  }
  return lines;
}

struct ButtonPlan {
  QPushButton* button;
  QString caption;
  int width;
};

// The long captions wrap inside the buttons' fixed widths, in the buttons' own font: shrunk
// to fit the designed height, they were about 8 pixels high and hard to read. Where a
// desktop's font needs more lines, the row of buttons grows instead. Returns its height.
int FitCaptions(const std::vector<ButtonPlan>& buttons) {
  int height = kButtonHeight;
  for (const ButtonPlan& plan : buttons) {
    const QStringList lines = CaptionLines(plan.caption, plan.width, plan.button->font());
    plan.button->setText(lines.join(QLatin1Char('\n')));
    height = std::max(height, static_cast<int>(lines.size()) * QFontMetrics(plan.button->font()).lineSpacing() +
                                  kCaptionVerticalPadding);
  }
  for (const ButtonPlan& plan : buttons) plan.button->setFixedSize(plan.width, height);
  return height;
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

InfoForm::InfoForm(WebEndpoints endpoints, VersionTexts versions, int year, UrlOpener& opener, InformationBox* box)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      endpoints_(std::move(endpoints)),
      versions_(std::move(versions)),
      opener_(opener),
      box_(box),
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
  buttonHeight_ = FitCaptions({{updateButton_, text::kInfoUpdateButton, kUpdateWidth},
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
  const int clientHeight = buttonTop + buttonHeight_ + kBottomMargin;
  logo_->setGeometry(kLogoLeft, kLogoTop, kLogoWidth, clientHeight - kLogoTop - kLogoBottomGap);
  setFixedSize(kClientWidth, clientHeight);
}

void InfoForm::ConnectActions() {
  connect(updateButton_, &QPushButton::clicked, this, [this] { OpenUpdateQuery(opener_, endpoints_, versions_); });
  connect(mailButton_, &QPushButton::clicked, this, [this] {
    if (WriteSupportMail(opener_, endpoints_, versions_) || box_ == nullptr) return;
    box_->ShowInformation(this, text::NoMailProgramMessage(endpoints_.supportMailbox, SupportMailSubject(versions_)));
  });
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
