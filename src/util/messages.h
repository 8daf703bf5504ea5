// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The engine's own German texts, in one place. They are shown as they stand.
#include <string_view>

namespace quorvex::text {

inline constexpr std::string_view kProductName = "Quorvex";

// Status line.
inline constexpr std::string_view kStatusStartHint = "Zu filternde Dateien in die Liste ziehen ...";
inline constexpr std::string_view kStatusSearching = "Suche nach Dateien läuft ...";
inline constexpr std::string_view kStatusDone = "Fertig.";
inline constexpr std::string_view kStatusFilteringMiddle = " wird gefiltert ... (Datei ";
inline constexpr std::string_view kStatusFilteringEnd = ")";
inline constexpr std::string_view kEntriesSuffix = " Einträge";

// Refused dropped paths: first part, the path, then the second part. The line break
// after the closing quote is one carriage return.
inline constexpr std::string_view kPathUnreadableBefore = "Auf die Datei '";
inline constexpr std::string_view kPathUnreadableAfter =
    "'\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt.";
inline constexpr std::string_view kPathInvalidBefore = "Der Verzeichnisname '";
inline constexpr std::string_view kPathInvalidAfter =
    "'\renthält ungültige Zeichen und wird daher nicht berücksichtigt.";

// Read failure: %1 the path as given, %2 the product name. Kept exactly as stored,
// escapes included.
inline constexpr std::string_view kReadFailureTemplate =
    "Die Datei %1 konnte nicht eingelesen werden. Ggf. ist sie zurzeit von einer anderen "
    "Applikation geöffnet.\\n\\nDrücken Sie 'Ja', um den Zugriff zu wiederholen.\\nWählen Sie "
    "'Nein', um die Datei auszulassen und fortzufahen.\\Mit Abbrechen beenden Sie %2.";

// Deep search passed something over; %1 where (the path, and the members inside it), %2 the
// limit. Kept as stored.
inline constexpr std::string_view kDeepDecodedBytesTemplate =
    "Tiefensuche: '%1' enthält mehr entpackten Text als %2; der Rest der Datei wird übergangen.";
inline constexpr std::string_view kDeepDepthTemplate =
    "Tiefensuche: '%1' ist tiefer als %2 Ebenen verschachtelt und wird nicht geöffnet.";
inline constexpr std::string_view kDeepMembersTemplate =
    "Tiefensuche: '%1' enthält mehr als %2 Einträge; die übrigen werden übergangen.";
inline constexpr std::string_view kDeepRatioTemplate =
    "Tiefensuche: '%1' wird beim Entpacken mehr als %2-mal so groß; der Rest wird übergangen.";
inline constexpr std::string_view kDeepEncryptedTemplate =
    "Tiefensuche: '%1' ist verschlüsselt und wird übergangen.";
inline constexpr std::string_view kDeepBrokenTemplate =
    "Tiefensuche: '%1' ist beschädigt oder endet vorzeitig; was davor stand, wurde durchsucht.";
inline constexpr std::string_view kDeepHeldBytesTemplate =
    "Tiefensuche: '%1' ist größer als %2 und wird nicht geöffnet.";
inline constexpr std::string_view kDeepHeldBytesPartTemplate =
    "Tiefensuche: '%1' ist größer als %2; die ersten %2 wurden dekodiert, der Rest wird "
    "durchsucht, wie er steht.";
// After the first kDeepNoticesShownPerFile notices about one file: %1 the file, %2 how many
// more there were.
inline constexpr std::string_view kDeepMoreNoticesTemplate =
    "Tiefensuche: Zu '%1' gibt es %2 weitere Hinweise; sie werden nicht einzeln gezeigt.";
inline constexpr std::string_view kDeepNestingTemplate =
    "Tiefensuche: '%1' hat mehr als %2 ineinander verschachtelte Teile; der Rest wird durchsucht, "
    "wie er steht.";
// A broken installation: %2 what the system said about the decoding helper.
inline constexpr std::string_view kDeepDecodersMissingTemplate =
    "Tiefensuche: '%1' wird nicht entpackt, weil sich die Decoder nicht laden lassen (%2).";
// The decoding helper of a file ended before the file did; %2 the seconds or the memory.
inline constexpr std::string_view kDeepTimeLimitTemplate =
    "Tiefensuche: '%1': Zeitlimit von %2 s überschritten; der Rest der Datei wird übergangen, "
    "was davor stand, wurde durchsucht.";
inline constexpr std::string_view kDeepMemoryLimitTemplate =
    "Tiefensuche: '%1': Speichergrenze überschritten (%2); der Rest der Datei wird übergangen, "
    "was davor stand, wurde durchsucht.";
inline constexpr std::string_view kDeepCrashTemplate =
    "Tiefensuche: '%1': Decoder abgestürzt; der Rest der Datei wird übergangen, was davor stand, "
    "wurde durchsucht.";

// A write that failed: %1 the file (quoted), %2 the step, %3 the reason. In the steps, %1 and
// %2 are the temporary file or folder and the target, quoted.
inline constexpr std::string_view kWriteFailedTemplate =
    "Die Datei %1 konnte nicht geschrieben werden (%2): %3";
inline constexpr std::string_view kWriteStepWriteTemplate = "Schreiben in die temporäre Datei %1";
inline constexpr std::string_view kWriteStepCreateTemplate =
    "Anlegen einer temporären Datei im Ordner %1";
inline constexpr std::string_view kWriteStepSyncTemplate =
    "Sichern der temporären Datei %1 auf dem Datenträger";
inline constexpr std::string_view kWriteStepCloseTemplate = "Schließen der temporären Datei %1";
inline constexpr std::string_view kWriteStepRenameTemplate =
    "Umbenennen der temporären Datei %1 in %2";
inline constexpr std::string_view kWriteStepNoName = "kein Dateiname angegeben";
inline constexpr std::string_view kWriteStepFolder = "an dieser Stelle steht ein Ordner";
inline constexpr std::string_view kWriteStepNulInName = "der Name enthält ein Nullzeichen";
inline constexpr std::string_view kWriteStepNameEndsInSlash =
    "der Name endet mit einem Schrägstrich";
inline constexpr std::string_view kWriteStepNoRegularFile =
    "an dieser Stelle steht ein Gerät, eine Pipe oder ein Socket";

// A counter at its end.
inline constexpr std::string_view kCounterMaximum =
    "Zählerüberlauf: der größte 32-Bit-Wert kann nicht erhöht werden.";
inline constexpr std::string_view kCounterMinimum =
    "Zählerüberlauf: der kleinste 32-Bit-Wert kann nicht verringert werden.";

// The address list export.
inline constexpr std::string_view kCsvHeader = "E-Mail-Adresse";
inline constexpr std::string_view kSourcesCsvHeader = "E-Mail-Adresse,Datei,Enthalten in";
// Joins the names of a member chain: "paket.zip › ordner/brief.docx".
inline constexpr std::string_view kMemberSeparator = " \u203a ";
inline constexpr std::string_view kListFileNameStart = "e-Mail-Adressen (";

// A block list that cannot be used: %1 the file, %2 the line, %3 what it holds there or why.
// Nothing of such a file is used.
inline constexpr std::string_view kBlockListMissingTemplate = "Die Sperrliste '%1'\\ngibt es nicht.";
inline constexpr std::string_view kBlockListUnreadableTemplate =
    "Die Sperrliste '%1'\\nkann nicht gelesen werden: %3";
inline constexpr std::string_view kBlockListFolderTemplate =
    "Die Sperrliste '%1'\\nist ein Ordner, keine Datei.";
inline constexpr std::string_view kBlockListTooLargeTemplate =
    "Die Sperrliste '%1'\\nist größer als 1 GB und wird nicht geladen.";
inline constexpr std::string_view kBlockListNotTextTemplate =
    "Die Sperrliste '%1'\\nist keine Textdatei (Zeile %2 enthält ein Nullzeichen) und wird nicht geladen.";
inline constexpr std::string_view kBlockListNoAddressTemplate =
    "Die Sperrliste '%1'\\nenthält in Zeile %2 keine E-Mail-Adresse: '%3'. Sie wird nicht geladen.";
inline constexpr std::string_view kBlockListNoColumnTemplate =
    "Die Sperrliste '%1'\\nhat keine Spalte mit E-Mail-Adressen (Zeile %2) und wird nicht geladen.";
inline constexpr std::string_view kBlockListOpenQuoteTemplate =
    "Die Sperrliste '%1'\\nenthält in Zeile %2 ein Anführungszeichen, das nicht geschlossen wird. Sie "
    "wird nicht geladen.";

}  // namespace quorvex::text
