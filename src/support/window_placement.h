// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Where the main window opens: where the user left it, or centred on the primary screen.
// Positions are stored in twips (15 per pixel) measured from the primary screen's top-left
// corner to the window frame's top-left corner.
#include <QString>
#include <optional>

class QWidget;

namespace quorvex {

class SettingsStore;

inline constexpr int kTwipsPerPixel = 15;

struct TwipsPoint {
  int left = 0;
  int top = 0;
  friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

struct TwipsSize {
  int width = 0;
  int height = 0;
};

struct Placement {
  TwipsPoint position;
  bool centred = false;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// A stored coordinate as a whole number: an optional "-" and decimal digits, nothing else,
// within int. Anything else ("", "abc", "12x", " 7", "+7") gives nullopt.
std::optional<int> ParseWholeNumber(const QString& text);

// Middle of the screen; each difference halved with the remainder dropped toward zero.
TwipsPoint CenteredPosition(TwipsSize screen, TwipsSize window);

// The placement rules: the stored position when top and left are whole numbers with
// 0 <= top < screen height and 0 <= left < screen width, and at least half the window's width
// and height (of what the screen can show) would be on the screen; otherwise centred. A corner
// alone on the screen is not enough: a window stored at the screen's edge opened with a few
// pixels of its frame to be seen.
Placement ChoosePlacement(const QString& storedTop, const QString& storedLeft, TwipsSize screen,
                          TwipsSize window);

// The keys of the two coordinates.
inline const QString kTopKey = QStringLiteral("_Top");
inline const QString kLeftKey = QStringLiteral("_Left");

// Stores the frame's top and left. A store that cannot be written is passed over: the
// position is simply not remembered.
void SaveWindowPlacement(SettingsStore& store, const QWidget& window);

// Before the first show: moves the window to its stored place, or centres it.
void RestoreWindowPlacement(const SettingsStore& store, QWidget& window);

// Centres the window's frame on the primary screen.
void CenterOnScreen(QWidget& window);

}  // namespace quorvex
