// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `Image1`: the banner under the large picture; a click on it opens the maker's home page.
#include <QLabel>

namespace quorvex {

class BannerPicture final : public QLabel {
  Q_OBJECT

 public:
  explicit BannerPicture(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace quorvex
