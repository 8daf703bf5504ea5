// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The window's pictures, drawn for this program (resources/window) and compiled in.
#include <QCursor>
#include <QPixmap>

namespace quorvex {

enum class Picture {
  Decoration,     // Image3, 123 x 209
  Banner,         // Image1, 123 x 32
  BannerPointer,  // the mouse pointer over the banner, 32 x 32
  Info,           // 32 x 32 icons of the three picture buttons
  Help,
  End,
  WindowIcon,     // 32 x 32
  ListItem,       // 16 x 16, every row of the list
};

QPixmap WindowPicture(Picture picture);

// The banner's own pointer, its hot spot on the finger tip.
QCursor BannerCursor();

}  // namespace quorvex
