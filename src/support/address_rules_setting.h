// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Whether today's address rules are chosen, remembered beside deep search.
#include <QString>

namespace quorvex {

class SettingsStore;

inline const QString kAddressRulesKey = QStringLiteral("Adressregeln");

// Today's rules only when the stored text is exactly "heute": a missing key, "klassisch" and
// anything edited in by hand keep the classic rules, which have always been the default.
bool FetchTodayRules(const SettingsStore& store);

// Stores "heute" or "klassisch". A store that cannot be written is passed over: the choice then
// holds for this run only.
void StoreTodayRules(SettingsStore& store, bool on);

}  // namespace quorvex
