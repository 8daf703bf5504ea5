// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The window's own German texts, in one place. The engine's texts (status line, refused
// paths, the read-failure question) live in util/messages.h.
#include <QString>
#include <cstddef>

#include "util/messages.h"

namespace quorvex::window_text {

inline const QString kTitle = QStringLiteral("Quorvex");

// Captions; "&" marks the access key.
inline const QString kFrameCaption =
    QStringLiteral("Liste der bisher gefundenen Adressen (Zu filternde Dateien hier hinein ziehen)");
inline const QString kDeleteMarked = QStringLiteral("Markierte &Namen löschen");
inline const QString kClearList = QStringLiteral("&Liste löschen");
inline const QString kSaveList = QStringLiteral("Liste &sichern ...");
inline const QString kOutlookExport = QStringLiteral("Für Import nach Outlook (Express) vorbereiten");
inline const QString kMustContain = QStringLiteral("Adressen müssen folgenden Text enthalten:");
inline const QString kMustNotContain = QStringLiteral("Adressen dürfen folg. Text nicht enthalten:");
inline const QString kInfo = QStringLiteral("&Info");
inline const QString kHelp = QStringLiteral("&Hilfe");
inline const QString kEnd = QStringLiteral("&Ende");
inline const QString kBannerTip = QStringLiteral(
    "Klicken Sie hier, um noch mehr interessante Korvanne-Programme kennenzulernen ...");

// The message boxes' buttons, and the save dialog's cancel button.
inline const QString kButtonYes = QStringLiteral("&Ja");
inline const QString kButtonNo = QStringLiteral("&Nein");
inline const QString kButtonCancel = QStringLiteral("Abbrechen");
inline const QString kButtonOk = QStringLiteral("OK");

// Messages.
inline const QString kOnlyFileNames =
    QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.");
inline const QString kEndWhileBusy = QStringLiteral(
    "Warnung: Quorvex bearbeitet zurzeit Ihre Daten! Wollen Sie das Programm wirklich jetzt "
    "schon beenden?");

// The progress beside the status text: "1.234/100.000", and on hover
// "1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB".
inline QString ProgressBarText(const QString& filesDone, const QString& filesFound) {
  return QStringLiteral("%1/%2").arg(filesDone, filesFound);
}
inline QString ProgressDetailText(const QString& filesDone, const QString& filesFound, const QString& bytesDone,
                                  const QString& bytesFound) {
  return QStringLiteral("%1 von %2 Dateien, %3 von %4").arg(filesDone, filesFound, bytesDone, bytesFound);
}

// Panel 1: "4 Einträge", with no singular form.
inline QString EntryCountText(std::size_t rows) {
  return QString::number(static_cast<qulonglong>(rows)) + QString::fromUtf8(text::kEntriesSuffix.data(), static_cast<qsizetype>(text::kEntriesSuffix.size()));
}

// Where a row was first found: the path, and the member chain inside it when there is one
// ("/ablage/paket.zip › brief.docx"); the empty text when the source is not known.
inline QString SourceText(const QString& path, const QString& member) {
  if (path.isEmpty() || member.isEmpty()) return path;
  return path + QStringLiteral(" \u203a ") + member;
}

// A row's tooltip: the whole address, and where it was first found.
inline QString RowToolTip(const QString& address, const QString& path, const QString& member) {
  if (path.isEmpty()) return address;
  return QStringLiteral("%1\nGefunden in: %2").arg(address, SourceText(path, member));
}

// The list's context menu.
inline const QString kShowSourceFolder = QStringLiteral("Fundort im Dateimanager zeigen");
inline const QString kCopySource = QStringLiteral("Fundort kopieren");
inline const QString kDeepSearch = QStringLiteral("Tiefensuche (Archive, Office, PDF, Mail)");
inline const QString kStopSearch = QStringLiteral("Suche abbrechen");
inline const QString kCopyAddresses = QStringLiteral("Adressen kopieren");
inline const QString kDeleteMarkedEntry = QStringLiteral("Markierte Namen löschen");
inline const QString kAddFiles = QStringLiteral("Dateien hinzufügen ...");
inline const QString kAddFolder = QStringLiteral("Ordner hinzufügen ...");

// The dialog behind the last two.
inline const QString kAddFilesTitle = QStringLiteral("Dateien hinzufügen");
inline const QString kAddFolderTitle = QStringLiteral("Ordner hinzufügen");
inline const QString kAddButton = QStringLiteral("&Hinzufügen");

// The block list in the list's context menu, its dialog and what panel 2 says about it.
inline const QString kLoadBlockList = QStringLiteral("Sperrliste laden ...");
inline const QString kRemoveBlockList = QStringLiteral("Sperrliste entfernen");
inline const QString kLoadBlockListTitle = QStringLiteral("Sperrliste laden");
inline const QString kLoadButton = QStringLiteral("&Laden");
inline QString BlockListLoadedText(const QString& name, const QString& addresses, bool oneAddress,
                                   const QString& domains, bool oneDomain) {
  return QStringLiteral("Sperrliste '%1' geladen: %2, %3.")
      .arg(name, oneAddress ? QStringLiteral("1 Adresse") : QStringLiteral("%1 Adressen").arg(addresses),
           oneDomain ? QStringLiteral("1 Domain") : QStringLiteral("%1 Domains").arg(domains));
}
inline const QString kBlockListRemoved = QStringLiteral("Sperrliste entfernt.");
// A remembered block list that is gone at the start; %1 the file.
inline QString BlockListForgottenMessage(const QString& path) {
  return QStringLiteral("Die zuletzt geladene Sperrliste '%1'\rgibt es nicht mehr. Sie wird nicht mehr verwendet.")
      .arg(path);
}

// Panel 2 at the end of a drop the user stopped.
inline const QString kStatusStopped = QStringLiteral("Abgebrochen.");

inline const QString kTodayRules = QStringLiteral("Heutige Adressregeln (.eu, .gov, neue Endungen, Umlaute, +)");

// Shown below the rows of the list, at the right, while deep search is on.
inline const QString kDeepSearchBadge = QStringLiteral("Tiefensuche an");
// Shown left of it while today's address rules are on.
inline const QString kTodayRulesBadge = QStringLiteral("Heutige Adressregeln");

// The end of a drop: "Fertig." (or "Abgebrochen."), then what it passed over, counted, as in
// "Fertig. 3 Verzeichnisse nicht lesbar, 12 versteckte Einträge übergangen." %1 is the
// number, grouped the German way.
inline QString UnreadableFoldersText(const QString& n, bool one) {
  return one ? QStringLiteral("1 Verzeichnis nicht lesbar") : QStringLiteral("%1 Verzeichnisse nicht lesbar").arg(n);
}
inline QString UnreadableEntriesText(const QString& n, bool one) {
  return one ? QStringLiteral("1 Eintrag nicht lesbar") : QStringLiteral("%1 Einträge nicht lesbar").arg(n);
}
inline QString PassedOverText(const QString& n, bool one) {
  return one ? QStringLiteral("1 versteckter Eintrag übergangen")
             : QStringLiteral("%1 versteckte Einträge übergangen").arg(n);
}
// Deep search passed over something (a limit, an encrypted or broken member).
inline QString NoticesText(const QString& n, bool one) {
  return one ? QStringLiteral("1 Hinweis der Tiefensuche") : QStringLiteral("%1 Hinweise der Tiefensuche").arg(n);
}
// Deep search was off, and it would have decoded these files.
inline QString PackedFilesText(const QString& n, bool one) {
  return (one ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(n)) +
         QStringLiteral(" mit gepacktem Inhalt (Office, PDF, Archiv) – Tiefensuche im Kontextmenü der Liste");
}
// The tooltip of that end: what was passed over, one line each.
inline QString UnreadableLine(const QString& path) { return QStringLiteral("Nicht lesbar: %1").arg(path); }
inline QString PackedLine(const QString& path) { return QStringLiteral("Gepackter Inhalt: %1").arg(path); }
// The tooltip lists at most this many; the rest are counted.
inline constexpr std::size_t kNoticesListed = 20;
// Addresses the block list kept out of the list: "42 Adressen der Sperrliste übergangen".
inline QString BlockedText(const QString& n, bool one) {
  return one ? QStringLiteral("1 Adresse der Sperrliste übergangen")
             : QStringLiteral("%1 Adressen der Sperrliste übergangen").arg(n);
}
inline QString MoreNoticesText(std::size_t more) { return QStringLiteral("... und %1 weitere").arg(more); }

// The intake gave up (no memory for what a folder holds, say); %1 the reason.
inline QString IntakeFailedMessage(const QString& reason) {
  return QStringLiteral(
             "Bei der Suche nach Adressen ist ein Fehler aufgetreten. Die übrigen Dateien dieser "
             "Ablage wurden nicht durchsucht.\r\rGrund: %1")
      .arg(reason);
}

// The save dialog.
inline const QString kSaveTitle = QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ...");
// The file types it offers: the list as text or CSV (the first, selected at first), and the
// list with where each address was found.
inline const QString kSaveFilter = QStringLiteral("Alle Dateien (*.*)");
inline const QString kSaveSourcesFilter = QStringLiteral("CSV mit Fundstellen (*.csv)");

// A failed save: the path between single quotes, one carriage return, then the reason.
inline QString SaveFailedMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Die Adressliste konnte nicht in der Datei '%1'\rgespeichert werden.\r\rGrund: %2")
      .arg(path, reason);
}

}  // namespace quorvex::window_text
