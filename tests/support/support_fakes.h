// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Stand-ins for the desktop in the support tests: an opener and a message box that only
// record, and a settings store in memory that can be made to refuse writes.
#include <QHash>
#include <QString>
#include <QUrl>
#include <vector>

#include "support/information_box.h"
#include "support/settings_store.h"
#include "support/shell_open.h"

namespace quorvex::testing {

class RecordingUrlOpener final : public UrlOpener {
 public:
  struct Request {
    QUrl url;
    WindowState state;
  };
  bool Open(const QUrl& url, WindowState state) override {
    requests.push_back({url, state});
    return opens;
  }
  bool OpenInBrowser(const QUrl& url) override {
    browserRequests.push_back(url);
    return opens;
  }
  std::vector<Request> requests;
  std::vector<QUrl> browserRequests;
  bool opens = true;  // false: as if nothing on the desktop could open it
};

class RecordingInformationBox final : public InformationBox {
 public:
  struct Shown {
    QWidget* parent;
    QString text;
  };
  void ShowInformation(QWidget* parent, const QString& text) override { shown.push_back({parent, text}); }
  std::vector<Shown> shown;
};

class MemorySettingsStore final : public SettingsStore {
 public:
  bool StoreSetting(const QString& key, const QString& value) override {
    if (refuseWrites) return false;
    values.insert(key, value);
    return true;
  }
  QString FetchSetting(const QString& key, const QString& defaultValue) const override {
    return values.value(key, defaultValue);
  }
  QHash<QString, QString> values;
  bool refuseWrites = false;
};

}  // namespace quorvex::testing
