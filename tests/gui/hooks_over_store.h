// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The support room's hooks over the real settings store in an INI file, with openers that show
// nothing: for the window tests of the switches it remembers (link quorvex_support).
#include <QString>
#include <memory>

#include "support/information_box.h"
#include "support/settings_store.h"
#include "support/shell_open.h"
#include "support/support_hooks.h"
#include "support/version_texts.h"
#include "support/web_endpoints.h"
#include "util/paths.h"

namespace quorvex::test {

inline std::unique_ptr<SupportHooks> HooksOverStore(const QString& iniPath) {
  class QuietOpener final : public UrlOpener {
   public:
    bool Open(const QUrl&, WindowState) override { return true; }
  };
  class QuietBox final : public InformationBox {
   public:
    void ShowInformation(QWidget*, const QString&) override {}
  };
  return std::make_unique<SupportHooks>(SupportHooks::Parts{
      std::make_unique<QtSettingsStore>(iniPath), std::make_unique<QuietOpener>(), std::make_unique<QuietBox>(),
      BuiltInWebEndpoints(), ProgramFolder(), &RunningVersionTexts, &CurrentYear});
}

}  // namespace quorvex::test
