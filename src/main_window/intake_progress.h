// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// How far a drop's intake has come: a thin bar in the strip above panel 2, filled by files done
// of files found, visible only while an intake runs. It covers none of the panels, so the status
// text stays whole and readable beneath it; the figures (files, and bytes) are the tooltip of
// the bar and of panel 2. It asks the engine at most ten times a second; the four panels' texts
// stay as they are.
#include <QObject>
#include <QString>
#include <functional>

#include "extraction/scan_progress.h"

class QProgressBar;
class QTimer;

namespace quorvex {

class StatusLine;

class IntakeProgressDisplay final : public QObject {
  Q_OBJECT

 public:
  // progress: where the figures come from; called on the UI thread, may be called often.
  IntakeProgressDisplay(StatusLine& statusLine, std::function<ScanProgress()> progress);

  void Start();
  void Stop();
  bool Visible() const;
  // Its text ("1.234/100.000") is not drawn, but read out by accessibility tools.
  const QProgressBar& Bar() const { return *bar_; }

  // "1.234/100.000" and "1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB"
  static QString BarText(const ScanProgress& progress);
  static QString DetailText(const ScanProgress& progress);

 private:
  void Update();

  StatusLine& statusLine_;
  std::function<ScanProgress()> progress_;
  QProgressBar* bar_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace quorvex
