// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <cerrno>
#include <string>

#include "util/file_io.h"

namespace quorvex {

namespace {

struct ErrorReason {
  int errorNumber;
  const char* reason;
};

// The reasons a user can act on; everything else gets the generic text with its number.
constexpr ErrorReason kReasons[] = {
    {ENOENT, "Der Ordner oder die Datei existiert nicht."},
    {EACCES, "Zugriff verweigert."},
    {EPERM, "Zugriff verweigert."},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei."},
    {EDQUOT, "Das Speicherkontingent auf dem Datenträger ist erschöpft."},
    {EFBIG, "Die Datei ist zu groß."},
    {EROFS, "Der Datenträger ist schreibgeschützt."},
    {EISDIR, "Der Name bezeichnet ein Verzeichnis."},
    {ENOTDIR, "Ein Teil des Pfades ist kein Verzeichnis."},
    {ENAMETOOLONG, "Der Dateiname oder der Pfad ist zu lang."},
    {ELOOP, "Der Pfad enthält zu viele symbolische Verknüpfungen."},
    {EIO, "Ein- oder Ausgabefehler des Datenträgers."},
    {ENOMEM, "Nicht genügend Arbeitsspeicher."},
    {EBUSY, "Die Datei oder der Datenträger wird gerade verwendet."},
    {ETXTBSY, "Die Datei wird gerade ausgeführt und kann nicht geändert werden."},
    {EAGAIN, "Die Datei ist zurzeit gesperrt."},
    {EMFILE, "Es sind zu viele Dateien geöffnet."},
    {ENFILE, "Es sind zu viele Dateien geöffnet."},
    {EXDEV, "Die Datei liegt auf einem anderen Datenträger."},
    {EEXIST, "Die Datei existiert bereits."},
    {EINVAL, "Ungültiger Name oder ungültige Angabe."},
    {ENXIO, "Das Gerät ist nicht erreichbar."},
    {ENODEV, "Das Gerät ist nicht erreichbar."},
    {ESTALE, "Die Netzwerkdatei ist nicht mehr gültig."},
    {ETIMEDOUT, "Zeitüberschreitung beim Zugriff."},
    {EINTR, "Der Zugriff wurde unterbrochen."},
    {EBADF, "Der Dateideskriptor ist nicht oder nicht passend geöffnet."},
};

}  // namespace

std::string DescribeErrorNumber(int errorNumber) {
  for (const ErrorReason& entry : kReasons) {
    if (entry.errorNumber == errorNumber) return entry.reason;
  }
  return "Unbekannter Fehler (Fehlernummer " + std::to_string(errorNumber) + ").";
}

}  // namespace quorvex
