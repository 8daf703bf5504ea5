// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The maker's logo: a picture that opens the home page when clicked, with its own pointer
// (a computer mouse with its cable) so the user sees that it can be clicked.
#include <QLabel>

namespace quorvex {

class LogoLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit LogoLabel(QWidget* parent);

  // The 32 x 32 two-colour pointer shown over the logo.
  static QCursor MousePointer();

 signals:
  void clicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowPictureScaled();

  bool pressed_ = false;
};

}  // namespace quorvex
