// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/banner_picture.h"

#include <QMouseEvent>

#include "main_window/pictures.h"
#include "main_window/window_texts.h"

namespace quorvex {

BannerPicture::BannerPicture(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("Image1"));
  setPixmap(WindowPicture(Picture::Banner));
  setScaledContents(true);
  setCursor(BannerCursor());
  setToolTip(window_text::kBannerTip);
}

void BannerPicture::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

// A click is a press and a release on the banner, as on a button.
void BannerPicture::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace quorvex
