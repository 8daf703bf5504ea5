// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The program's own German texts before and around the window: what it says on standard error
// when it cannot open its window at all.
#include <string_view>

namespace quorvex::app_text {

// One line, when no display can be reached (no X11 or Wayland session, or one that does not
// answer). The headless command is named, since it is what works without a desktop.
inline constexpr std::string_view kNoDesktop =
    "Quorvex braucht eine grafische Arbeitsumgebung (X11 oder Wayland), aber es ist keine erreichbar; "
    "ohne Fenster sucht quorvex-scan nach Adressen.\n";

// Qt's German texts are missing: the window still opens, only Qt's standard buttons and
// dialogs then speak English. %1 the file looked for.
inline constexpr std::string_view kQtGermanMissing =
    "Quorvex: Die deutschen Texte von Qt fehlen (%1); Standardknöpfe und -dialoge erscheinen englisch. "
    "Abhilfe: Paket qt6-translations-l10n installieren.\n";

// quorvex --help.
inline constexpr std::string_view kHelp =
    "Aufruf: quorvex [DATEI|VERZEICHNIS ...]\n"
    "\n"
    "Öffnet das Fenster von Quorvex und nimmt die genannten Dateien und Verzeichnisse auf,\n"
    "als wären sie zusammen auf die Liste gezogen worden.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help     diese Hilfe zeigen\n"
    "  -V, --version  die Versionsnummer zeigen\n"
    "  --             alles Weitere sind Pfade, auch wenn sie mit \"-\" beginnen\n"
    "\n"
    "Ohne Fenster sucht quorvex-scan nach Adressen (quorvex-scan --help).\n";

}  // namespace quorvex::app_text
