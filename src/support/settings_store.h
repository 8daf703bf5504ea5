// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The per-user settings store: texts under keys, all below "Korvanne Software" / "Quorvex".
#include <QString>
#include <memory>

class QSettings;

namespace quorvex {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Creates or replaces the key. False when the store could not be written; callers that
  // must not fail (saving on close) simply go on.
  virtual bool StoreSetting(const QString& key, const QString& value) = 0;
  // The stored text, or defaultValue when the key is absent.
  virtual QString FetchSetting(const QString& key, const QString& defaultValue) const = 0;
};

// The real store over QSettings.
class QtSettingsStore final : public SettingsStore {
 public:
  // The user's own store (native format, user scope): on Linux
  // ~/.config/Korvanne Software/Quorvex.conf.
  QtSettingsStore();
  // A store in the given INI file, for tests and for anyone who wants a portable file.
  explicit QtSettingsStore(const QString& iniFilePath);
  ~QtSettingsStore() override;
  QtSettingsStore(const QtSettingsStore&) = delete;
  QtSettingsStore& operator=(const QtSettingsStore&) = delete;

  bool StoreSetting(const QString& key, const QString& value) override;
  QString FetchSetting(const QString& key, const QString& defaultValue) const override;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace quorvex
