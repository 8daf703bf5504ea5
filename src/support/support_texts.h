// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The support room's own German texts, in one place. They are shown as they stand.
#include <QString>
#include <QStringLiteral>

#include "util/messages.h"

namespace quorvex::text {

// The product name, shared with the engine.
inline QString ProductName() {
  return QString::fromUtf8(kProductName.data(), static_cast<qsizetype>(kProductName.size()));
}

inline const QString kHelpNotFound = QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ...");

// Nothing on the desktop could open what was asked for; %1 the path or address, %2 the
// support address.
inline QString NoBrowserMessage(const QString& page) {
  return QStringLiteral("Die Online-Hilfe konnte nicht geöffnet werden: Es ist kein Web-Browser eingerichtet.\r\r"
                        "Sie liegt in der Datei '%1'.")
      .arg(page);
}
inline QString NoFileManagerMessage(const QString& folder, const QString& support) {
  return QStringLiteral("Es ist kein Dateimanager eingerichtet, der den Ordner '%1'\rzeigen könnte.\r\r"
                        "Bei Fragen erreichen Sie den Support unter %2")
      .arg(folder, support);
}
inline QString NoMailProgramMessage(const QString& support, const QString& subject) {
  return QStringLiteral("Es ist kein E-Mail-Programm eingerichtet.\r\rSchreiben Sie bitte an %1\r"
                        "mit dem Betreff: %2")
      .arg(support, subject);
}

// About dialog. The label text is put together from these in ComposeInfoText.
inline const QString kInfoTitlePrefix = QStringLiteral("Info über ");
inline const QString kInfoDescription =
    QStringLiteral("... filtert im Nu E-Mail-Adressen aus beliebigen Dateien.");
inline const QString kInfoCopyrightPrefix = QStringLiteral("Copyright © ");
inline const QString kInfoCopyrightHolder = QStringLiteral(" Korvanne Software");
inline const QString kInfoClosing = QStringLiteral(
    "Verbesserungsvorschläge sind mir immer gern willkommen. Weitere interessante Tools und "
    "Infos finden Sie auf meiner Web-Site unter ");
inline const QString kInfoLogoToolTip = QStringLiteral(
    "Klicken Sie hier, um noch mehr interessante Korvanne-Programme kennenzulernen ...");
inline const QString kInfoUpdateButton =
    QStringLiteral("Auf Korvanne nach neuer &Version dieser Software suchen");
inline const QString kInfoMailButton = QStringLiteral("&E-Mail an Korvanne schreiben");
inline const QString kInfoCloseButton = QStringLiteral("&Fenster schliessen");

// The support e-mail's subject: prefix, product name, short version, this, system, version.
inline const QString kMailSubjectPrefix = QStringLiteral("Ihre Software ");
inline const QString kMailSubjectSystem = QStringLiteral(" unter ");

}  // namespace quorvex::text
