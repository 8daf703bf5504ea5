// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/address_rules_setting.h"

#include "support/settings_store.h"

namespace quorvex {

namespace {
const QString kToday = QStringLiteral("heute");
const QString kClassic = QStringLiteral("klassisch");
}  // namespace

bool FetchTodayRules(const SettingsStore& store) { return store.FetchSetting(kAddressRulesKey, kClassic) == kToday; }

void StoreTodayRules(SettingsStore& store, bool on) {
  (void)store.StoreSetting(kAddressRulesKey, on ? kToday : kClassic);
}

}  // namespace quorvex
