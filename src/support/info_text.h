// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the About dialog says and how it is set, free of widgets so it can be checked alone.
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorvex {

// The label text. Line breaks are single carriage returns, e.g. for 1.8.8 in 2024:
// "Quorvex (V1.8) – ... filtert im Nu E-Mail-Adressen aus beliebigen Dateien.\r\r"
// "Copyright © 2024 Korvanne Software\r\rVerbesserungsvorschläge ... unter WWW.KORVANNE.EXAMPLE"
QString ComposeInfoText(const QString& shortVersionInBrackets, int year, const QString& webHostInCapitals);

// The dialog title, "Info über Quorvex".
QString InfoTitle();

// The label's font family: Arial where installed, else a sans-serif with Arial's metrics
// (Liberation Sans, Arimo), else the empty text for the default sans-serif.
QString ChooseInfoFontFamily(const QStringList& installedFamilies);
inline constexpr double kInfoFontPointSize = 9.75;

// On a screen of 640 x 480 pixels or less in either direction the dialog goes to the top
// left corner; on larger screens it is centred.
bool PlaceInfoAtScreenCorner(QSize screenPixels);

// A caption that does not fit into `available` on one line, broken at the blank that makes
// the longer of the two lines shortest. widthOf measures a line as shown (without "&").
QString BreakCaptionIntoTwoLines(const QString& caption, int available,
                                 const std::function<int(const QString&)>& widthOf);

}  // namespace quorvex
