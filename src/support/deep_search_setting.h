// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Whether deep search is on, remembered beside the window's placement.
#include <QString>

namespace quorvex {

class SettingsStore;

inline const QString kDeepSearchKey = QStringLiteral("Tiefensuche");

// On only when the stored text is exactly "1": a missing key, "0" and anything edited in by
// hand read as off, the safe side, since deep search opens what the user dropped far wider.
bool FetchDeepSearch(const SettingsStore& store);

// The seconds deep search may decode one file, as stored under kDeepTimeoutKey (written by
// hand: the window has no control for it); 0 for the program's default when the key is
// missing or holds anything but a whole number from 1 to 86400.
inline const QString kDeepTimeoutKey = QStringLiteral("Tiefensuche-Zeitlimit");
unsigned FetchDeepTimeout(const SettingsStore& store);

// Stores "1" or "0". A store that cannot be written is passed over: the switch then holds for
// this run only.
void StoreDeepSearch(SettingsStore& store, bool on);

}  // namespace quorvex
