// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/option_table.h"

#include <array>

namespace quorvex::cli {
namespace {

// In the order --help, the manual page and the completions list them; each row stands at the
// place of its id. A manual entry may hold @FORMATS@, where the list formats are listed.
// clang-format off
constexpr std::array kOptions{
  OptionSpec{OptionId::Output, 'o', "output", "DATEI", ValueKind::File, "", Takes::Once, "",
             "die Liste in DATEI schreiben wie \"Liste sichern\" im Fenster:\n"
             "neueste Adresse oben, jede Zeile mit CR LF beendet; eine\n"
             "vorhandene Datei wird ersetzt und behält ihre Rechte; \"-\"\n"
             "ist die Standardausgabe. Abgelehnt wird eine DATEI, die auch\n"
             "durchsucht wird oder weitere harte Verknüpfungen hat",
             "die Liste in DATEI schreiben wie \"Liste sichern\"",
             "Die Liste in\n"
             ".I DATEI\n"
             "schreiben wie \\(BqListe sichern\\(lq im Fenster: die neueste Adresse oben, jede Zeile mit\n"
             "CR LF beendet.\n"
             "Eine vorhandene Datei wird ersetzt, und zwar sicher: Die Liste geht erst in eine vorläufige\n"
             "Datei daneben; misslingt das Schreiben, bleibt die alte Datei, wie sie war.\n"
             "Die neue Datei behält die Rechte der alten, und deren Eigentümer und Gruppe, soweit das\n"
             "Programm sie setzen darf (sonst verliert sie die Rechte der Gruppe); eine neue Datei bekommt\n"
             "die Rechte, die die umask gibt.\n"
             ".IP\n"
             "Abgelehnt (Rückgabewert 2, bevor etwas gelesen wird) wird eine\n"
             ".IR DATEI ,\n"
             "die auch durchsucht würde (als Pfad, über eine symbolische Verknüpfung, in einem\n"
             "durchsuchten Verzeichnis oder aus\n"
             ".BR \\-\\-files\\-from ),\n"
             "und eine, die weitere harte Verknüpfungen hat: ersetzt, behielten die anderen Namen den alten\n"
             "Inhalt, und durch die Verknüpfung beschrieben, änderte sich deren Inhalt ungefragt.\n"
             "Ein leerer Name\n"
             ".RB ( \"\\-o \\(dq\\(dq\" ,\n"
             ".BR \\-\\-output= )\n"
             "ist ein falscher Aufruf.\n"
             ".IP\n"
             ".B \\-\n"
             "ist die Standardausgabe.\n"
             ".BR /dev/stdout ,\n"
             ".BR /dev/stderr ,\n"
             ".BI /dev/fd/ N\n"
             "und\n"
             ".BI /proc/self/fd/ N\n"
             "werden an ihrer Stelle beschrieben, ohne neu geöffnet zu werden, so dass eine Datei, in die\n"
             "die Shell sie umgeleitet hat, weder geleert noch ersetzt wird.\n"
             "Ein Gerät, eine benannte Pipe oder ein Terminal wird als Strom beschrieben, nicht ersetzt.\n"},
  OptionSpec{OptionId::Format, '\0', "format", "FORMAT", ValueKind::Format, "", Takes::Once, "",
             "die Liste in diesem FORMAT ausgeben oder schreiben:",
             "die Liste in diesem FORMAT ausgeben oder schreiben",
             "Die Liste in diesem\n"
             ".I FORMAT\n"
             "ausgeben oder mit\n"
             ".B \\-o\n"
             "schreiben:\n"
             "@FORMATS@"
             "Ohne\n"
             ".B \\-o\n"
             "gehen die Zeilen hinaus, sobald eine Adresse gefunden ist; nur die Formate mit Namen warten\n"
             "bis zum Ende der Suche, denn ein Name kann nach der ersten Fundstelle einer Adresse noch\n"
             "kommen (siehe NAMEN).\n"
             ".B \\-\\-csv\n"
             "steht für\n"
             ".BR \"\\-\\-format csv\" ,\n"
             ".B \\-\\-with\\-source \\-\\-csv\n"
             "für\n"
             ".BR \"\\-\\-format sources\\-csv\" ,\n"
             ".B \\-\\-json\n"
             "für\n"
             ".BR \"\\-\\-format json\" ;\n"
             "zusammen mit\n"
             ".B \\-\\-format\n"
             "sind sie ein falscher Aufruf.\n"},
  OptionSpec{OptionId::Csv, '\0', "csv", "", ValueKind::None, "", Takes::Once, "",
             "mit -o: als CSV-Datei mit der Kopfzeile \"E-Mail-Adresse\"\n"
             "(wie --format csv)",
             "mit -o: als CSV-Datei mit der Kopfzeile \"E-Mail-Adresse\"",
             "Mit\n"
             ".BR \\-o :\n"
             "als CSV-Datei mit der Kopfzeile \\(BqE-Mail-Adresse\\(lq, bereit für den Import in ein\n"
             "Adressbuch.\n"},
  OptionSpec{OptionId::Sort, '\0', "sort", "", ValueKind::None, "", Takes::Once, "",
             "aufsteigend sortiert, erst nach dem Durchsuchen ausgeben",
             "aufsteigend sortiert, erst nach dem Durchsuchen ausgeben",
             "Aufsteigend nach Bytes sortiert statt in der Reihenfolge des Findens; die Liste wird erst nach\n"
             "dem Durchsuchen ausgegeben oder geschrieben.\n"},
  OptionSpec{OptionId::Deep, 'd', "deep", "", ValueKind::None, "", Takes::Once, "",
             "Tiefensuche: auch in Mail-Teilen, Archiven, Office-Dateien,\n"
             "PDF und UTF-16-Text suchen",
             "Tiefensuche: auch in Mail-Teilen, Archiven, Office-Dateien, PDF und UTF-16-Text",
             "Tiefensuche: auch die Adressen lesen, die in Mail-Teilen (base64, quoted-printable, kodierte\n"
             "Kopfzeilen), Archiven und komprimierten Dateien, Office-Dokumenten (docx, xlsx, pptx, odt, ods,\n"
             "odp), PDF-Dateien und UTF-16-Text stecken, und \\(Bq&#64;\\(lq, \\(Bq&#x40;\\(lq, \\(Bq&commat;\\(lq\n"
             "und \\(Bq%40\\(lq als \\(Bq@\\(lq lesen; siehe TIEFENSUCHE.\n"},
  OptionSpec{OptionId::Rules, '\0', "rules", "REGELN", ValueKind::Words, "heute klassisch", Takes::Once, "",
             "welche Adressen gelten: klassisch (Vorgabe: a-z, 0-9, \".\",\n"
             "\"-\", \"_\" und 252 Endungen) oder heute (alle Endungen von\n"
             "heute wie .eu, .gov, .berlin, \"+\" und Umlaute; eine Adresse\n"
             "ganz oder gar nicht; Nachrichtenkennungen zählen nicht)",
             "welche Adressen gelten: klassisch (Vorgabe) oder heute",
             "Welche Adressen gelten.\n"
             ".B klassisch\n"
             "(die Vorgabe): Buchstaben a bis z, Ziffern, \\(Bq.\\(lq, \\(Bq\\-\\(lq und \\(Bq_\\(lq, mindestens zwei\n"
             "Zeichen vor dem \\(Bq@\\(lq und eine der 252 klassischen Endungen.\n"
             ".BR heute :\n"
             "jede Endung der heutigen Root-Zone (.eu, .gov, .berlin, .shop, .app ...), vor dem \\(Bq@\\(lq\n"
             "auch \\(Bq+\\(lq und die anderen Zeichen, die RFC\\~5322 dort erlaubt, Umlaute und andere\n"
             "Buchstaben in UTF-8 (auch in der Domain), schon ein Zeichen vor dem \\(Bq@\\(lq. Eine Adresse gilt\n"
             "ganz oder gar nicht: aus \\(Bqjürgen.müller@firma.de\\(lq wird nie \\(Bqller@firma.de\\(lq.\n"
             "Nachrichtenkennungen in den Kopfzeilen Message-ID, References, In-Reply-To und Content-ID und\n"
             "Bildnamen wie \\(Bqicon@2x.zip\\(lq zählen nicht. Großbuchstaben werden auch jenseits von ASCII\n"
             "klein (Ü wird ü); die Ausgabe ist UTF-8.\n"},
  OptionSpec{OptionId::DeepTimeout, '\0', "deep-timeout", "SEKUNDEN", ValueKind::Number, "", Takes::Once, "",
             "Tiefensuche: höchstens so lange an einer Datei entpacken\n"
             "(Vorgabe: 30), dann mit einer Warnung zur nächsten",
             "Tiefensuche: höchstens so viele Sekunden an einer Datei entpacken",
             "Bei der Tiefensuche höchstens so viele Sekunden an einer Datei entpacken, 1 bis 86400\n"
             "(Vorgabe: 30); danach wird ihr Decoder beendet, die Datei mit einer Warnung übergangen und die\n"
             "Suche mit der nächsten fortgesetzt. Was bis dahin gefunden war, bleibt.\n"},
  OptionSpec{OptionId::WithSource, '\0', "with-source", "", ValueKind::None, "", Takes::Once, "json",
             "hinter jeder Adresse, durch Tabulatoren getrennt, die Datei\n"
             "und, in einem Archiv, den Eintrag, wo sie zuerst stand",
             "hinter jeder Adresse die Datei, wo sie zuerst stand",
             "Hinter jeder Adresse, durch einen Tabulator getrennt, die Datei, in der sie zuerst gefunden\n"
             "wurde, und bei der Tiefensuche, durch einen weiteren Tabulator getrennt, der Eintrag darin\n"
             "(mehrere Stufen durch \\(Bq \\(fc \\(lq getrennt); siehe FUNDSTELLEN.\n"},
  OptionSpec{OptionId::Json, '\0', "json", "", ValueKind::None, "", Takes::Once, "with-source",
             "jede Adresse als JSON-Objekt mit \"address\", \"path\" und,\n"
             "in einem Archiv, \"member\"",
             "jede Adresse als JSON-Objekt mit Fundstelle",
             "Jede Adresse als eine Zeile JSON (JSON Lines):\n"
             ".BR {\"address\": \" ...\\fR, \" \"path\": \" ...\\fR }\n"
             "und\n"
             ".B \"member\"\n"
             "bei einem Eintrag in einem Archiv; siehe FUNDSTELLEN.\n"},
  OptionSpec{OptionId::Contains, '\0', "contains", "TEXT", ValueKind::Text, "", Takes::Each, "",
             "nur Adressen, die TEXT enthalten; mehrmals angegeben: die\n"
             "einen der Texte enthalten",
             "nur Adressen, die TEXT enthalten",
             "Nur Adressen, die\n"
             ".I TEXT\n"
             "enthalten (der erste Filter des Fensters, angehakt).\n"
             "Mehrmals angegeben: Adressen, die einen der Texte enthalten.\n"},
  OptionSpec{OptionId::Exclude, '\0', "exclude", "TEXT", ValueKind::Text, "", Takes::Each, "",
             "keine Adressen, die TEXT enthalten; auch mehrmals\n"
             "(Leerzeichen am Rand zählen nicht, Groß-/Kleinschreibung\n"
             "ebenfalls nicht; ein leerer TEXT filtert nichts)",
             "keine Adressen, die TEXT enthalten",
             "Keine Adressen, die\n"
             ".I TEXT\n"
             "enthalten (der zweite Filter des Fensters, angehakt); auch mehrmals.\n"
             ".IP\n"
             "Beide Filtertexte werden behandelt wie im Fenster eingegeben: Leerzeichen am Rand zählen\n"
             "nicht, Großbuchstaben gelten als Kleinbuchstaben, und ein leerer Text filtert nichts.\n"},
  OptionSpec{OptionId::BlockList, '\0', "block-list", "DATEI", ValueKind::File, "", Takes::Each, "",
             "keine Adressen der Sperrliste DATEI: eine Adresse oder\n"
             "\"@domain\" je Zeile, CSV mit einer Spalte E-Mail-Adresse oder\n"
             "vCards; auch mehrmals. Eine Zeile ohne Adresse ist ein\n"
             "Fehler (Rückgabewert 2, bevor etwas gelesen wird)",
             "keine Adressen der Sperrliste DATEI",
             "Keine Adressen der Sperrliste\n"
             ".IR DATEI ,\n"
             "wie \\(BqSperrliste laden\\(lq im Fenster; auch mehrmals, dann gelten alle.\n"
             "Die Datei hält Adressen und ganze Domains\n"
             ".RB ( @firma.de\n"
             "sperrt jede Adresse genau dieser Domain): als Text, eine je Zeile (Leerzeilen und Zeilen, die\n"
             "mit \\(Bq#\\(lq beginnen, zählen nicht), als CSV-Datei mit einer Spalte\n"
             "\\(BqE-Mail-Adresse\\(lq, \\(BqE-Mail\\(lq oder ähnlich (sonst die Spalte, in der die erste Adresse\n"
             "steht; Trennzeichen Komma, Semikolon oder Tabulator) oder als vCards (ihre EMAIL-Zeilen); in\n"
             "UTF-8 oder, mit Byte-Order-Mark, UTF-16.\n"
             "Großbuchstaben gelten als Kleinbuchstaben.\n"
             ".IP\n"
             "Eine Datei, die fehlt, nicht gelesen werden kann, keine Textdatei ist oder eine Zeile ohne\n"
             "Adresse hält, ist ein Fehler: die Meldung nennt Datei und Zeile, und der Aufruf endet mit\n"
             "Rückgabewert 2, bevor etwas gelesen wird.\n"
             "Mit\n"
             ".B \\-\\-stats\n"
             "sagt die Übersicht, wie viele verschiedene Adressen die Sperrliste übergangen hat.\n"},
  OptionSpec{OptionId::FilesFrom, '\0', "files-from", "LISTE", ValueKind::File, "", Takes::Each, "",
             "weitere Pfade aus der Datei LISTE lesen, \"-\" liest die\n"
             "Standardeingabe; ein Pfad je Zeile, oder durch Nullzeichen\n"
             "getrennt wie bei find -print0 (wird selbst erkannt); auch\n"
             "mehrmals, die Listen der Reihe nach",
             "weitere Pfade aus der Datei LISTE lesen, - für die Standardeingabe",
             "Weitere Pfade aus der Datei\n"
             ".I LISTE\n"
             "lesen,\n"
             ".B \\-\n"
             "liest die Standardeingabe.\n"
             "Ein Pfad je Zeile, oder durch Nullzeichen getrennt, wie\n"
             ".B find \\-print0\n"
             "sie schreibt (wird selbst erkannt).\n"
             "Diese Pfade folgen den als Argument genannten; mehrere Listen der Reihe nach.\n"
             "Die Liste wird gelesen, wie sie kommt; ein Pfad, der länger ist, als das System erlaubt\n"
             "(4095 Bytes), ist ein Fehler (Rückgabewert 2).\n"},
  OptionSpec{OptionId::Hidden, '\0', "hidden", "", ValueKind::None, "", Takes::Once, "",
             "in Verzeichnissen auch Namen durchsuchen, die mit \".\"\n"
             "beginnen (etwa die Ordner von Maildir++)",
             "auch Namen durchsuchen, die mit \".\" beginnen",
             "In Verzeichnissen auch Namen durchsuchen, die mit \\(Bq.\\(lq beginnen, etwa die Ordner\n"
             "\\(Bq.Sent\\(lq und \\(Bq.Archiv.2024\\(lq eines Maildir++.\n"
             "Ohne diese Option werden sie übergangen, wie im Fenster.\n"},
  OptionSpec{OptionId::Jobs, 'j', "jobs", "N", ValueKind::Number, "", Takes::Last, "",
             "N Dateien zugleich lesen und durchsuchen (Vorgabe: so viele\n"
             "wie Prozessoren); das Ergebnis ist dasselbe wie mit -j 1",
             "N Dateien zugleich lesen und durchsuchen",
             ".I N\n"
             "Dateien zugleich lesen und durchsuchen, 1 bis 256 (Vorgabe: so viele wie Prozessoren).\n"
             "Die Ausgabe ist Byte für Byte dieselbe wie mit\n"
             ".BR \"\\-\\-jobs 1\" .\n"
             "Mehrmals angegeben, gilt die letzte Zahl.\n"},
  OptionSpec{OptionId::LineBuffered, '\0', "line-buffered", "", ValueKind::None, "", Takes::Once, "",
             "jede Zeile sofort ausgeben, auch in eine Pipe oder Datei\n"
             "(Vorgabe, wenn die Standardausgabe ein Terminal ist)",
             "jede Zeile sofort ausgeben",
             "Jede Zeile sofort ausgeben, auch in eine Pipe oder Datei; das ist die Vorgabe, wenn die\n"
             "Standardausgabe ein Terminal ist.\n"
             "Die Adressen aus einem Strom (\\fB\\-\\fR, eine Pipe) gehen hinaus, sobald er sie bringt,\n"
             "nicht erst an seinem Ende, so dass etwa\n"
             ".B \"tail \\-f log | quorvex-scan \\-\\-line\\-buffered \\- | ...\"\n"
             "laufend liefert.\n"},
  OptionSpec{OptionId::Progress, '\0', "progress", "", ValueKind::None, "", Takes::Last, "",
             "den Fortschritt auf der Standardfehlerausgabe zeigen\n"
             "(Vorgabe, wenn diese ein Terminal ist)",
             "den Fortschritt auf der Standardfehlerausgabe zeigen",
             "Den Fortschritt auf der Standardfehlerausgabe zeigen, in einer Zeile, die höchstens zehnmal in\n"
             "der Sekunde an derselben Stelle neu geschrieben und am Ende entfernt wird, etwa\n"
             "\\(Bq1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB\\(lq (erledigte Dateien und Bytes von den\n"
             "bisher bekannten).\n"
             "Das ist die Vorgabe, wenn die Standardfehlerausgabe ein Terminal ist.\n"},
  OptionSpec{OptionId::NoProgress, '\0', "no-progress", "", ValueKind::None, "", Takes::Last, "",
             "keinen Fortschritt zeigen",
             "keinen Fortschritt zeigen",
             "Keinen Fortschritt zeigen.\n"
             "Von\n"
             ".B \\-\\-progress\n"
             "und\n"
             ".B \\-\\-no\\-progress\n"
             "gilt die zuletzt genannte.\n"},
  OptionSpec{OptionId::Quiet, 'q', "quiet", "", ValueKind::None, "", Takes::Once, "",
             "keine Meldungen zu einzelnen Pfaden und Dateien; der\n"
             "Rückgabewert sagt, ob etwas nicht gelesen werden konnte",
             "keine Meldungen zu einzelnen Pfaden und Dateien",
             "Keine Meldungen zu einzelnen Pfaden und Dateien, die nicht gelesen werden konnten, und keine\n"
             "Hinweise der Tiefensuche; der Rückgabewert sagt, ob etwas nicht gelesen werden konnte.\n"
             "Falsche Aufrufe und Fehler beim Schreiben werden weiter gemeldet.\n"},
  OptionSpec{OptionId::Stats, '\0', "stats", "", ValueKind::None, "", Takes::Once, "",
             "am Ende eine Übersicht auf der Standardfehlerausgabe:\n"
             "Dateien, Bytes, Adressen, übersprungene Pfade, Dauer\n"
             "(mit --block-list: auch die übergangenen Adressen)",
             "am Ende eine Übersicht auf der Standardfehlerausgabe",
             "Am Ende eine Zeile auf der Standardfehlerausgabe: gelesene Dateien, ihre Bytes, gefundene\n"
             "Adressen, davon neue, übersprungene oder nicht lesbare Pfade und Dateien, mit\n"
             ".B \\-\\-block\\-list\n"
             "die Zahl der verschiedenen Adressen, die die Sperrliste übergangen hat, und die Dauer.\n"},
  OptionSpec{OptionId::Help, 'h', "help", "", ValueKind::None, "", Takes::Once, "",
             "diese Hilfe zeigen",
             "die Hilfe zeigen",
             "Die Hilfe zeigen.\n"},
  OptionSpec{OptionId::Version, 'V', "version", "", ValueKind::None, "", Takes::Once, "",
             "die Versionsnummer zeigen",
             "die Versionsnummer zeigen",
             "Die Versionsnummer zeigen:\n"
             ".BR \"quorvex-scan @PROJECT_VERSION@\" .\n"},
};
// clang-format on

constexpr bool InOrderOfIds() {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    if (static_cast<std::size_t>(kOptions[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrderOfIds(), "the rows of kOptions stand in the order of OptionId");

}  // namespace

std::span<const OptionSpec> Options() noexcept { return kOptions; }

const OptionSpec& OptionOf(OptionId id) noexcept { return kOptions[static_cast<std::size_t>(id)]; }

}  // namespace quorvex::cli
