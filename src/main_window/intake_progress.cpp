// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/intake_progress.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <limits>

#include "main_window/status_line.h"
#include "main_window/window_texts.h"
#include "util/amount_text.h"

namespace quorvex {

namespace {

// At most ten updates a second: enough to see it move, too few to cost the list anything.
constexpr int kIntervalMs = 100;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The bar counts in files; a range that does not fit an int is scaled down.
int Scaled(std::uint64_t value, std::uint64_t total) {
  constexpr std::uint64_t kMost = std::numeric_limits<int>::max();
  if (total <= kMost) return static_cast<int>(value);
  return static_cast<int>(value / (total / kMost + 1));
}

// A bar two pixels high: no style draws a frame, a groove and a text into that, so it paints
// itself, the done part in the highlight colour. While nothing is known yet (range 0 to 0) a
// short piece runs along it, moved on by every update.
class ThinProgressBar final : public QProgressBar {
 public:
  explicit ThinProgressBar(QWidget* parent) : QProgressBar(parent) { clock_.start(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, palette().color(QPalette::Mid));
    const QColor done = palette().color(QPalette::Highlight);
    if (maximum() <= minimum()) {
      const int piece = whole.width() / 5;
      const int travel = whole.width() + piece;
      const int left = static_cast<int>((clock_.elapsed() / 4) % travel) - piece;
      painter.fillRect(QRect(left, 0, piece, whole.height()), done);
      return;
    }
    const double share = static_cast<double>(value() - minimum()) / (maximum() - minimum());
    painter.fillRect(QRect(0, 0, static_cast<int>(whole.width() * share + 0.5), whole.height()), done);
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace

IntakeProgressDisplay::IntakeProgressDisplay(StatusLine& statusLine, std::function<ScanProgress()> progress)
    : QObject(&statusLine), statusLine_(statusLine), progress_(std::move(progress)) {
  bar_ = new ThinProgressBar(&statusLine_);
  bar_->setObjectName(QStringLiteral("SBAR_Progress"));
  bar_->setGeometry(statusLine_.StripAboveStatus());
  bar_->setTextVisible(false);
  bar_->hide();
  timer_ = new QTimer(this);
  timer_->setInterval(kIntervalMs);
  connect(timer_, &QTimer::timeout, this, &IntakeProgressDisplay::Update);
}

void IntakeProgressDisplay::Start() {
  bar_->setRange(0, 0);  // nothing known yet: the bar only shows that work goes on
  bar_->setFormat(QString());
  bar_->setToolTip(QString());
  bar_->show();
  timer_->start();
}

void IntakeProgressDisplay::Stop() {
  timer_->stop();
  bar_->hide();
  statusLine_.SetStatusToolTip(QString());
}

bool IntakeProgressDisplay::Visible() const { return bar_->isVisible(); }

QString IntakeProgressDisplay::BarText(const ScanProgress& progress) {
  return window_text::ProgressBarText(Utf8(GroupedNumber(progress.filesDone)), Utf8(GroupedNumber(progress.filesFound)));
}

QString IntakeProgressDisplay::DetailText(const ScanProgress& progress) {
  return window_text::ProgressDetailText(Utf8(GroupedNumber(progress.filesDone)),
                                         Utf8(GroupedNumber(progress.filesFound)),
                                         Utf8(AmountText(progress.bytesDone)), Utf8(AmountText(progress.bytesFound)));
}

void IntakeProgressDisplay::Update() {
  const ScanProgress progress = progress_();
  if (progress.filesFound == 0) {
    bar_->update();  // the running piece moves on
    return;
  }
  const int total = Scaled(progress.filesFound, progress.filesFound);
  if (bar_->maximum() != total) bar_->setRange(0, total);
  bar_->setValue(Scaled(progress.filesDone, progress.filesFound));
  bar_->setFormat(BarText(progress));
  const QString detail = DetailText(progress);
  bar_->setToolTip(detail);
  statusLine_.SetStatusToolTip(detail);
}

}  // namespace quorvex
