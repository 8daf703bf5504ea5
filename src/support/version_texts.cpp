// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/version_texts.h"

#include <QSysInfo>

#include "support/system_version.h"
#include "util/version_text.h"

namespace quorvex {

VersionTexts RunningVersionTexts() {
  return VersionTexts{QString::fromStdString(VersionText(VersionForm::Full)),
                      QString::fromStdString(VersionText(VersionForm::ShortInBrackets)),
                      SystemNameToShow(QSysInfo::kernelType()),
                      QString::fromStdString(GetSystemVersionText())};
}

QString SystemNameToShow(const QString& kernelType) {
  if (kernelType.startsWith(QStringLiteral("win"), Qt::CaseInsensitive)) return QStringLiteral("Windows");
  if (kernelType.isEmpty()) return kernelType;
  return kernelType.left(1).toUpper() + kernelType.mid(1);
}

}  // namespace quorvex
