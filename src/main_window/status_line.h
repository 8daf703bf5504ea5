// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `SBAR`: four panels at the bottom of the window. Panel 1 the entry count, panel 2 the status
// text; panels 3 and 4 show the time and the date and keep them current by themselves. A text
// too long for its panel is shown cut with "…"; the whole text stays the panel's text.
#include <QFrame>
#include <QString>
#include <array>

class QLabel;
class QTimer;

namespace quorvex {

class Clock;

class StatusLine final : public QFrame {
  Q_OBJECT

 public:
  static constexpr std::array<int, 4> kPanelWidths{96, 316, 96, 96};
  // The panels stand this far below the status line's top edge.
  static constexpr int kPanelTop = 2;

  StatusLine(const Clock& clock, QWidget* parent = nullptr);

  void SetCountText(const QString& text);
  void SetStatusText(const QString& text);
  // Shown on hovering over panel 2; the text itself is unchanged. Without one, a status text
  // too long for the panel is shown there whole.
  void SetStatusToolTip(const QString& text);
  // The strip above panel 2, between the status line's top edge and the panels.
  QRect StripAboveStatus() const;
  // Panel 1 to 4, the text whole.
  QString PanelText(int panel) const;
  // What the panel shows of it: cut with "…" when it is wider than the panel.
  QString ShownPanelText(int panel) const;
  const QLabel& Panel(int panel) const;

 private:
  void ShowTimeAndDate();
  void ShowStatusToolTip();

  const Clock& clock_;
  std::array<QLabel*, 4> panels_{};
  QTimer* clockTimer_ = nullptr;
  QString statusToolTip_;  // the one set for panel 2, maybe empty
};

}  // namespace quorvex
