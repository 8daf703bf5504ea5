// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/block_list_setting.h"

#include "support/settings_store.h"

namespace quorvex {

QString FetchBlockList(const SettingsStore& store) { return store.FetchSetting(kBlockListKey, QString()); }

void StoreBlockList(SettingsStore& store, const QString& path) { (void)store.StoreSetting(kBlockListKey, path); }

}  // namespace quorvex
