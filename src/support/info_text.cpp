// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/info_text.h"

#include <algorithm>

#include "support/support_texts.h"

namespace quorvex {

namespace {
const QString kLineBreak = QStringLiteral("\r");
const QChar kEnDash(0x2013);

QString WithoutAccessMarks(QString caption) {
  // "&&" shows one "&"; a single "&" marks the access key and is not shown.
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}
}  // namespace

QString ComposeInfoText(const QString& shortVersionInBrackets, int year, const QString& webHostInCapitals) {
  return text::ProductName() + shortVersionInBrackets + QLatin1Char(' ') + kEnDash + QLatin1Char(' ') +
         text::kInfoDescription + kLineBreak + kLineBreak + text::kInfoCopyrightPrefix + QString::number(year) +
         text::kInfoCopyrightHolder + kLineBreak + kLineBreak + text::kInfoClosing + webHostInCapitals;
}

QString InfoTitle() { return text::kInfoTitlePrefix + text::ProductName(); }

QString ChooseInfoFontFamily(const QStringList& installedFamilies) {
  for (const QString& wanted : {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}) {
    if (installedFamilies.contains(wanted, Qt::CaseInsensitive)) return wanted;
  }
  return {};
}

bool PlaceInfoAtScreenCorner(QSize screenPixels) {
  return screenPixels.width() <= 640 || screenPixels.height() <= 480;
}

QString BreakCaptionIntoTwoLines(const QString& caption, int available,
                                 const std::function<int(const QString&)>& widthOf) {
  if (widthOf(WithoutAccessMarks(caption)) <= available) return caption;
  QString best = caption;
  int bestWidth = -1;
  for (qsizetype blank = caption.indexOf(QLatin1Char(' ')); blank >= 0;
       blank = caption.indexOf(QLatin1Char(' '), blank + 1)) {
    const int longer = std::max(widthOf(WithoutAccessMarks(caption.left(blank))),
                                widthOf(WithoutAccessMarks(caption.mid(blank + 1))));
    if (bestWidth < 0 || longer < bestWidth) {
      bestWidth = longer;
      best = caption.left(blank) + QLatin1Char('\n') + caption.mid(blank + 1);
    }
  }
  return best;
}

}  // namespace quorvex
