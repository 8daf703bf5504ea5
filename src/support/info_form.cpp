#include "support/info_form.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

// The long captions take two lines inside the button's fixed size. Desktop fonts differ in
// width; where the caption would still not fit, the button's font is made smaller rather than
// the caption cut off.
void FitCaption(QPushButton& button, const QString& caption, int width) {
  constexpr int kPadding = 12;
  constexpr double kSmallestPointSize = 6.5;
  const int available = width - kPadding;
  QFont font = button.font();
  for (;;) {
    const QFontMetrics metrics(font);
    const auto widthOf = [&metrics](const QString& line) { return metrics.horizontalAdvance(line); };
    const QString text = BreakCaptionIntoTwoLines(caption, available, widthOf);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      widest = std::max(widest, widthOf(QString(line).remove(QLatin1Char('&'))));
    }
    const bool fits = widest <= available && metrics.lineSpacing() * 2 <= kButtonHeight - 4;
    if (fits || font.pointSizeF() - 0.5 < kSmallestPointSize) {
      button.setFont(font);
      button.setText(text);
      return;
    }
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
}

QPushButton* MakeButton(const QString& caption, int width, QWidget* parent) {
  auto* button = new QPushButton(parent);
  // No default button: Enter acts on the focused button (see keyPressEvent), Escape on none.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFixedSize(width, kButtonHeight);
  FitCaption(*button, caption, width);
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
  updateButton_ = MakeButton(text::kInfoUpdateButton, kUpdateWidth, this);
  mailButton_ = MakeButton(text::kInfoMailButton, kMailWidth, this);
  closeButton_ = MakeButton(text::kInfoCloseButton, kCloseWidth, this);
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
  // Everything else, Escape included, does nothing here.
  QWidget::keyPressEvent(event);
}

}  // namespace quorvex
