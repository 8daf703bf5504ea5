// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/status_line.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include "extraction/list_export.h"
#include "main_window/control_index.h"

namespace quorvex {

namespace {

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A panel whose text, when longer than the panel, ends in "…" where it is cut, instead of
// being clipped in the middle of a word. Only what is drawn is shortened: text() stays whole.
class StatusPanel final : public QLabel {
 public:
  using QLabel::QLabel;

  QString ShownText() const {
    const QRect room = TextRoom();
    return fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QString shown = ShownText();
    if (shown == text()) {
      QLabel::paintEvent(event);
      return;
    }
    QFrame::paintEvent(event);  // the sunken frame
    QPainter painter(this);
    style()->drawItemText(&painter, TextRoom(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
  }

 private:
  // Where the label draws its text: inside the frame, after the indent, with as much kept free
  // at the right.
  QRect TextRoom() const { return contentsRect().adjusted(indent(), 0, -indent(), 0); }
};

}  // namespace

StatusLine::StatusLine(const Clock& clock, QWidget* parent) : QFrame(parent), clock_(clock) {
  setObjectName(QStringLiteral("SBAR"));
  int left = 0;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new StatusPanel(this);
    SetControlName(*panel, QStringLiteral("SBAR_Panel"), static_cast<int>(i) + 1);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(3);
    panel->setTextFormat(Qt::PlainText);
    panel->setGeometry(left, kPanelTop, kPanelWidths[i], 19);
    left += kPanelWidths[i];
    panels_[i] = panel;
  }
  panels_[2]->setAlignment(Qt::AlignCenter);
  panels_[3]->setAlignment(Qt::AlignCenter);

  clockTimer_ = new QTimer(this);
  clockTimer_->setInterval(1000);
  connect(clockTimer_, &QTimer::timeout, this, &StatusLine::ShowTimeAndDate);
  clockTimer_->start();
  ShowTimeAndDate();
}

void StatusLine::SetCountText(const QString& text) {
  if (panels_[0]->text() != text) panels_[0]->setText(text);
}

void StatusLine::SetStatusText(const QString& text) {
  if (panels_[1]->text() == text) return;
  panels_[1]->setText(text);
  ShowStatusToolTip();
}

void StatusLine::SetStatusToolTip(const QString& text) {
  statusToolTip_ = text;
  ShowStatusToolTip();
}

// A text cut short is shown whole on hovering, unless a tooltip of its own says more.
void StatusLine::ShowStatusToolTip() {
  QString tip = statusToolTip_;
  if (tip.isEmpty() && ShownPanelText(2) != PanelText(2)) tip = PanelText(2);
  if (panels_[1]->toolTip() != tip) panels_[1]->setToolTip(tip);
}

QRect StatusLine::StripAboveStatus() const {
  const QRect panel = panels_[1]->geometry();
  return {panel.left(), 0, panel.width(), kPanelTop};
}

QString StatusLine::PanelText(int panel) const { return Panel(panel).text(); }

QString StatusLine::ShownPanelText(int panel) const {
  return static_cast<const StatusPanel&>(Panel(panel)).ShownText();
}

const QLabel& StatusLine::Panel(int panel) const { return *panels_.at(static_cast<std::size_t>(panel - 1)); }

void StatusLine::ShowTimeAndDate() {
  const LocalDateTime now = clock_.Now();
  const QString time = TwoDigits(now.hour) + QLatin1Char(':') + TwoDigits(now.minute);
  const QString date = TwoDigits(now.day) + QLatin1Char('.') + TwoDigits(now.month) + QLatin1Char('.') +
                       QString::number(now.year);
  if (panels_[2]->text() != time) panels_[2]->setText(time);
  if (panels_[3]->text() != date) panels_[3]->setText(date);
}

}  // namespace quorvex
