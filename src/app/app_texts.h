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

}  // namespace quorvex::app_text
