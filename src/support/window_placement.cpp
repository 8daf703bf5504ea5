// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <charconv>

#include "support/settings_store.h"

namespace quorvex {

namespace {

const QString kMissing = QStringLiteral("-1");

QRect PrimaryScreenPixels() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // No screen at all (a headless session) behaves like a screen of no size: nothing stored
  // is usable and the window is centred on the origin.
  return screen ? screen->geometry() : QRect();
}

TwipsSize ToTwips(QSize pixels) {
  return TwipsSize{pixels.width() * kTwipsPerPixel, pixels.height() * kTwipsPerPixel};
}

// The size the window will have when shown. A window that was never given a size takes its
// size hint when first shown; measure that now, or the centring would use a made-up size.
TwipsSize WindowSizeInTwips(QWidget& window) {
  if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  return ToTwips(window.frameGeometry().size());
}

void MoveToTwips(QWidget& window, TwipsPoint position) {
  const QPoint origin = PrimaryScreenPixels().topLeft();
  window.move(origin.x() + position.left / kTwipsPerPixel, origin.y() + position.top / kTwipsPerPixel);
}

// Whether enough of the window at that place is on the screen to be used: half of its width
// and half of its height, or of the screen's where the window is bigger.
bool UsablyVisible(TwipsPoint at, TwipsSize screen, TwipsSize window) {
  const auto visible = [](long long start, long long length, long long screenLength) {
    const long long shown = std::min(start + length, screenLength) - std::max(start, 0LL);
    return shown * 2 >= std::min(length, screenLength);
  };
  return visible(at.left, window.width, screen.width) && visible(at.top, window.height, screen.height);
}

}  // namespace

std::optional<int> ParseWholeNumber(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const char* const first = bytes.constData();
  const char* const last = first + bytes.size();
  // from_chars takes a leading "-" but no "+" and no blanks, which is exactly the stored form.
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (bytes.isEmpty() || error != std::errc() || end != last) return std::nullopt;
  // toLatin1 turns characters outside Latin-1 into '?', which from_chars refuses anyway.
  return value;
}

TwipsPoint CenteredPosition(TwipsSize screen, TwipsSize window) {
  // Integer division truncates toward zero: a difference of -101 gives -50.
  return TwipsPoint{(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

Placement ChoosePlacement(const QString& storedTop, const QString& storedLeft, TwipsSize screen,
                          TwipsSize window) {
  // Text that is no whole number counts like a missing key, which reads as -1.
  const int top = ParseWholeNumber(storedTop).value_or(-1);
  const int left = ParseWholeNumber(storedLeft).value_or(-1);
  const TwipsPoint stored{left, top};
  if (screen.height > top && screen.width > left && top >= 0 && left >= 0 && UsablyVisible(stored, screen, window)) {
    return Placement{stored, false};
  }
  return Placement{CenteredPosition(screen, window), true};
}

void SaveWindowPlacement(SettingsStore& store, const QWidget& window) {
  const QPoint frame = window.pos() - PrimaryScreenPixels().topLeft();
  // The results are ignored on purpose: a full disk or a read-only configuration folder must
  // not keep the program from closing, and there is nobody to tell at this point.
  (void)store.StoreSetting(kTopKey, QString::number(frame.y() * kTwipsPerPixel));
  (void)store.StoreSetting(kLeftKey, QString::number(frame.x() * kTwipsPerPixel));
}

void RestoreWindowPlacement(const SettingsStore& store, QWidget& window) {
  const Placement placement =
      ChoosePlacement(store.FetchSetting(kTopKey, kMissing), store.FetchSetting(kLeftKey, kMissing),
                      ToTwips(PrimaryScreenPixels().size()), WindowSizeInTwips(window));
  MoveToTwips(window, placement.position);
}

void CenterOnScreen(QWidget& window) {
  MoveToTwips(window, CenteredPosition(ToTwips(PrimaryScreenPixels().size()), WindowSizeInTwips(window)));
}

}  // namespace quorvex
