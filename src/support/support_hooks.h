// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The real placement, help, About dialog, web links, file manager and deep-search setting for
// the main window.
#include <memory>
#include <string>

#include "main_window/window_services.h"
#include "support/about_dialog.h"
#include "support/web_endpoints.h"

namespace quorvex {

class InformationBox;
class SettingsStore;
class UrlOpener;

class SupportHooks final : public WindowHooks {
 public:
  struct Parts {
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<UrlOpener> opener;
    std::unique_ptr<InformationBox> informationBox;
    WebEndpoints endpoints;
    std::string programFolder;  // where the help page is looked for, ending in "/"
    AboutDialog::VersionSource versions;
    AboutDialog::YearSource year;
  };

  explicit SupportHooks(Parts parts);
  ~SupportHooks() override;

  void RestoreWindowPlacement(QWidget& window) override;
  void SaveWindowPlacement(QWidget& window) override;
  void ShowHelp(QWidget& window) override;
  void ShowAbout() override;
  void OpenHomePage() override;
  void ShowInFileManager(const QString& folder) override;
  bool RestoreDeepSearch() override;
  void SaveDeepSearch(bool on) override;
  bool RestoreTodayRules() override;
  void SaveTodayRules(bool on) override;
  unsigned RestoreDeepTimeout() override;
  QString RestoreBlockList() override;
  void SaveBlockList(const QString& path) override;

  AboutDialog& About() { return about_; }

 private:
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<UrlOpener> opener_;
  std::unique_ptr<InformationBox> informationBox_;
  WebEndpoints endpoints_;
  std::string programFolder_;
  AboutDialog about_;  // after opener_, which the dialog uses until it is gone
};

// The hooks over the user's settings, the desktop's opener and real message boxes.
std::unique_ptr<WindowHooks> MakeSupportHooks();

}  // namespace quorvex
