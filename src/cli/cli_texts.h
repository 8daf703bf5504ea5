// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command's own German texts. Messages that the window shows as well come from
// util/messages.h and the engine; these are the ones only a command line needs.
#include <string_view>

namespace quorvex::cli_text {

inline constexpr std::string_view kProgramName = "quorvex-scan";

// The help is made from the option table when the program is built (option_docs.h): this
// text, "Optionen:", an entry for each option, then kHelpEnd.
inline constexpr std::string_view kHelpStart =
    "Aufruf: quorvex-scan [Optionen] PFAD ...\n"
    "        quorvex-scan [Optionen] --files-from LISTE\n"
    "\n"
    "Sucht E-Mail-Adressen in Dateien und Verzeichnissen (Verzeichnisse samt allen\n"
    "Unterverzeichnissen) und gibt jede neue Adresse in Kleinbuchstaben aus, eine je Zeile,\n"
    "in der Reihenfolge, in der sie gefunden wird. Die Pfade werden der Reihe nach behandelt\n"
    "wie die Pfade, die man zusammen auf die Liste des Fensters von Quorvex zieht. \"-\"\n"
    "liest die Standardeingabe; eine Pipe, ein FIFO oder ein Gerät als Pfad wird bis zu\n"
    "seinem Ende gelesen.\n"
    "\n";

inline constexpr std::string_view kHelpEnd =
    "\n"
    "Eine Option mit \"=\" nimmt genau den Wert dahinter, auch einen leeren\n"
    "(--contains= filtert nichts, -o \"\" ist ein falscher Aufruf).\n"
    "\n"
    "Nicht lesbare Pfade und Dateien werden auf der Standardfehlerausgabe gemeldet und\n"
    "übersprungen; die Suche geht weiter. Jede Meldung ist eine Zeile; Steuerzeichen in\n"
    "Pfaden erscheinen darin als \\r, \\n, \\t oder \\xNN, ein \\ als \\\\.\n"
    "\n"
    "Rückgabewert:\n"
    "  0  mindestens eine Adresse gefunden\n"
    "  1  keine Adresse gefunden\n"
    "  2  falscher Aufruf, ein Pfad oder eine Datei konnte nicht gelesen werden, oder\n"
    "     die Tiefensuche ist nicht verfügbar\n"
    "  130, 143  abgebrochen mit Strg+C (SIGINT) oder SIGTERM: die bis dahin gefundenen\n"
    "     Adressen sind ausgegeben, eine Datei von -o bleibt, wie sie war\n"
    "Wird die Ausgabe vorzeitig geschlossen (etwa mit | head), endet quorvex-scan ohne\n"
    "Meldung, und der Rückgabewert folgt denselben Regeln.\n"
    "\n"
    "Beispiele:\n"
    "  quorvex-scan ~/Mail > adressen.txt\n"
    "  quorvex-scan --contains .de --sort -o kunden.csv --csv Kunden/ alt.mbox\n"
    "  quorvex-scan --deep --format vcard -o kontakte.vcf ~/Mail\n"
    "  find Archiv -name '*.eml' -mtime -30 -print0 | quorvex-scan --files-from -\n";

// A wrong call: %1 what was wrong.
inline constexpr std::string_view kUsageErrorTemplate = "%1 (Hilfe: quorvex-scan --help)";

// Wrong calls.
inline constexpr std::string_view kNoPathGiven = "Kein Pfad angegeben.";
inline constexpr std::string_view kCsvNeedsOutput = "--csv wirkt nur zusammen mit -o DATEI.";
inline constexpr std::string_view kSourceFormsExclusive = "--with-source und --json schließen einander aus.";
inline constexpr std::string_view kJsonNotCsv = "--json und --csv schließen einander aus.";
inline constexpr std::string_view kFormatWithOlderFlags =
    "--format schließt --csv, --with-source und --json aus; das Format ist mit --format allein anzugeben.";
// %1 the formats, separated by commas.
inline constexpr std::string_view kFormatValueTemplate = "Die Option --format erwartet eines dieser Formate: %1.";
inline constexpr std::string_view kUnknownOptionTemplate = "Unbekannte Option: %1";
inline constexpr std::string_view kOptionValueTemplate = "Die Option %1 erwartet genau einen Wert.";
inline constexpr std::string_view kJobsValueTemplate = "Die Option --jobs erwartet eine ganze Zahl von 1 bis %1.";
inline constexpr std::string_view kRulesValue = "Die Option --rules erwartet heute oder klassisch.";
inline constexpr std::string_view kBadCall = "Ungültiger Aufruf.";
inline constexpr std::string_view kFlagTakesNoValueTemplate = "Die Option %1 nimmt keinen Wert an.";
inline constexpr std::string_view kEmptyOutputName = "Die Option --output erwartet einen Dateinamen, keinen leeren Text.";

// -o names a file that is read as well, or that has further names: %1 the file.
inline constexpr std::string_view kOutputIsInputTemplate =
    "Die Ausgabedatei '%1' wird auch durchsucht; sie wird nicht ersetzt.";
inline constexpr std::string_view kOutputHardLinkedTemplate =
    "Die Ausgabedatei '%1' hat weitere harte Verknüpfungen (%2 Namen); sie wird nicht ersetzt, "
    "weil die anderen Namen sonst den alten Inhalt behielten. Bitte eine andere Datei angeben "
    "oder mit > umleiten.";
// --deep, but the decoders cannot be started: %1 what failed.
inline constexpr std::string_view kDeepUnavailableTemplate =
    "Die Tiefensuche ist nicht verfügbar: %1";
inline constexpr std::string_view kDecodersMissing =
    "Die Decoder fehlen oder lassen sich nicht laden; die Installation ist unvollständig.";
// A path of a path list longer than the system allows: %1 the list, %2 the limit in bytes.
inline constexpr std::string_view kListPathTooLongTemplate =
    "Die Pfadliste '%1' enthält einen Pfad, der länger als %2 Bytes ist; die Liste wird nicht verwendet.";
// A dropped path that cannot be looked at: the window's text, then %1 the reason.
inline constexpr std::string_view kRefusedReasonTemplate = "%1 Grund: %2";
inline constexpr std::string_view kReasonNotFound = "Datei oder Verzeichnis nicht gefunden.";
inline constexpr std::string_view kReasonDenied = "Zugriff verweigert.";
// A file that could not be read: %1 the path, %2 the reason.
inline constexpr std::string_view kReadFailureSkippedTemplate =
    "Die Datei %1 konnte nicht eingelesen werden. Grund: %2 Die Datei wird ausgelassen.";

// The run was interrupted: %1 the signal's name.
inline constexpr std::string_view kInterruptedTemplate =
    "Abgebrochen (%1); die bis dahin gefundenen Adressen sind ausgegeben.";
inline constexpr std::string_view kInterruptedOutputKeptTemplate =
    "Abgebrochen (%1); '%2' bleibt unverändert, die bis dahin gefundenen Adressen stehen auf "
    "der Standardausgabe.";

// --stats: %1 files read, %2 their bytes, %3 addresses found, %4 new ones, %5 paths and files
// skipped or failed, %6 the time in seconds.
inline constexpr std::string_view kStatsTemplate =
    "Statistik: gelesene Dateien: %1, Daten: %2, gefundene Adressen: %3, davon neu: %4, "
    "übersprungen oder nicht lesbar: %5, Dauer: %6 s";
// The same with a block list: %7 the distinct addresses it kept out.
inline constexpr std::string_view kStatsBlockedTemplate =
    "Statistik: gelesene Dateien: %1, Daten: %2, gefundene Adressen: %3, davon neu: %4, "
    "übersprungen oder nicht lesbar: %5, von der Sperrliste übergangen: %7, Dauer: %6 s";
inline constexpr std::string_view kDeepTimeoutValueTemplate =
    "Die Option --deep-timeout erwartet eine ganze Zahl von Sekunden von 1 bis %1.";

// %1 the path, %2 the reason.
inline constexpr std::string_view kPathListUnreadableTemplate =
    "Die Pfadliste '%1' kann nicht gelesen werden: %2";
inline constexpr std::string_view kEntryUnreadableTemplate =
    "Warnung: Der Eintrag '%1' kann nicht untersucht werden und wird übersprungen.\\n%2";
inline constexpr std::string_view kFolderUnlistableTemplate =
    "Warnung: Das Verzeichnis '%1' kann nicht gelesen werden und wird übersprungen.\\n%2";
inline constexpr std::string_view kPathTooLongTemplate =
    "Warnung: Der Pfad '%1' ist zu lang und wird übersprungen.";
// The progress line: %1 files done, %2 files found, %3 and %4 the amounts of data.
inline constexpr std::string_view kProgressTemplate = "%1 von %2 Dateien, %3 von %4";
// The run cannot go on (no memory left); %1 the reason.
inline constexpr std::string_view kRunAbortedTemplate = "%1 Der Lauf wird abgebrochen.";
// Shorter forms for a narrow terminal: the amounts of data go first.
inline constexpr std::string_view kProgressFilesTemplate = "%1 von %2 Dateien";
inline constexpr std::string_view kProgressShortTemplate = "%1 von %2";
inline constexpr std::string_view kProgressTinyTemplate = "%1/%2";
// -o to a descriptor, device or pipe: %1 the name given, %2 the step, %3 the reason.
inline constexpr std::string_view kOutputTargetFailedTemplate = "Die Datei '%1' konnte nicht geschrieben werden (%2): %3";
inline constexpr std::string_view kStepOpen = "Öffnen";
inline constexpr std::string_view kStepWrite = "Schreiben";
inline constexpr std::string_view kStandardOutputFailedTemplate =
    "Die Ausgabe konnte nicht geschrieben werden: %1";

}  // namespace quorvex::cli_text
