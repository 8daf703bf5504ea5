// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/deep_search_setting.h"

#include "support/settings_store.h"

namespace quorvex {

namespace {
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");
}  // namespace

unsigned FetchDeepTimeout(const SettingsStore& store) {
  bool number = false;
  const uint seconds = store.FetchSetting(kDeepTimeoutKey, QString()).trimmed().toUInt(&number);
  return number && seconds >= 1 && seconds <= 86'400 ? seconds : 0;
}

bool FetchDeepSearch(const SettingsStore& store) { return store.FetchSetting(kDeepSearchKey, kOff) == kOn; }

void StoreDeepSearch(SettingsStore& store, bool on) { (void)store.StoreSetting(kDeepSearchKey, on ? kOn : kOff); }

}  // namespace quorvex
