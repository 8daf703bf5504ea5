// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/intake_progress.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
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

}  // namespace

IntakeProgressDisplay::IntakeProgressDisplay(StatusLine& statusLine, std::function<ScanProgress()> progress)
    : QObject(&statusLine), statusLine_(statusLine), progress_(std::move(progress)) {
  const QRect panel = statusLine_.Panel(2).geometry();
  bar_ = new QProgressBar(&statusLine_);
  bar_->setObjectName(QStringLiteral("SBAR_Progress"));
  bar_->setGeometry(panel.right() - kWidth - 2, panel.top() + 2, kWidth, panel.height() - 4);
  bar_->setTextVisible(true);
  bar_->setAlignment(Qt::AlignCenter);
  // A hundred thousand of a hundred thousand must fit the bar on one line.
  QFont font = bar_->font();
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 0.8);
  } else {
    font.setPixelSize(std::max(1, font.pixelSize() * 4 / 5));
  }
  bar_->setFont(font);
  bar_->hide();
  timer_ = new QTimer(this);
  timer_->setInterval(kIntervalMs);
  connect(timer_, &QTimer::timeout, this, &IntakeProgressDisplay::Update);
}

void IntakeProgressDisplay::Start() {
  // The status text keeps clear of the bar instead of running under it.
  statusLine_.ReserveRightOfStatus(kWidth + 4);
  bar_->setRange(0, 0);  // nothing known yet: the bar only shows that work goes on
  bar_->setFormat(QString());
  bar_->setToolTip(QString());
  bar_->show();
  timer_->start();
}

void IntakeProgressDisplay::Stop() {
  timer_->stop();
  bar_->hide();
  statusLine_.ReserveRightOfStatus(0);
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
  if (progress.filesFound == 0) return;
  const int total = Scaled(progress.filesFound, progress.filesFound);
  if (bar_->maximum() != total) bar_->setRange(0, total);
  bar_->setValue(Scaled(progress.filesDone, progress.filesFound));
  bar_->setFormat(BarText(progress));
  bar_->setToolTip(DetailText(progress));
}

}  // namespace quorvex
