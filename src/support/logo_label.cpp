// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/logo_label.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPixmap>

#include "support/support_texts.h"

// The pictures are compiled into this static library; nothing else refers to them, so the
// linker would drop them unless they are registered by hand. Q_INIT_RESOURCE must be used
// outside any namespace.
static void RegisterSupportPictures() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(support);
    return true;
  }();
  (void)registered;
}

namespace quorvex {

namespace {
// The pointer's hot spot is the free end of the mouse's cable, at the top left.
constexpr int kPointerHotX = 2;
constexpr int kPointerHotY = 2;

QPixmap LogoPicture() {
  RegisterSupportPictures();
  return QPixmap(QStringLiteral(":/support/logo.png"));
}
}  // namespace

LogoLabel::LogoLabel(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("Image1"));
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setToolTip(text::kInfoLogoToolTip);
  setCursor(MousePointer());
  ShowPictureScaled();
}

QCursor LogoLabel::MousePointer() {
  RegisterSupportPictures();
  const QBitmap shape(QStringLiteral(":/support/mouse_pointer.xbm"));
  const QBitmap mask(QStringLiteral(":/support/mouse_pointer_mask.xbm"));
  return QCursor(shape, mask, kPointerHotX, kPointerHotY);
}

void LogoLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowPictureScaled();
}

void LogoLabel::ShowPictureScaled() {
  const QPixmap picture = LogoPicture();
  if (picture.isNull() || width() <= 0 || height() <= 0) return;
  setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A click is a press and a release over the logo, as with a button: pressing on it and
// letting go elsewhere opens nothing.
void LogoLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void LogoLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

}  // namespace quorvex
