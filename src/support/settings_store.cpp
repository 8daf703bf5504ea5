// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/settings_store.h"

#include <QSettings>

namespace quorvex {

namespace {
const QString kOrganisation = QStringLiteral("Korvanne Software");
const QString kApplication = QStringLiteral("Quorvex");
}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                            kApplication)) {}

QtSettingsStore::QtSettingsStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::StoreSetting(const QString& key, const QString& value) {
  settings_->setValue(key, value);
  // QSettings writes lazily; syncing here is the only way to learn whether the value
  // reached the disk, and the store is written twice per run at most.
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

QString QtSettingsStore::FetchSetting(const QString& key, const QString& defaultValue) const {
  if (!settings_->contains(key)) return defaultValue;
  // A value edited by hand into a list ("1, 2") reads as some text that is no whole number,
  // which the callers treat like a missing key.
  return settings_->value(key).toString();
}

}  // namespace quorvex
