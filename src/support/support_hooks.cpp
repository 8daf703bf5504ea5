// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/support_hooks.h"

#include "support/address_rules_setting.h"
#include "support/block_list_setting.h"
#include "support/deep_search_setting.h"
#include "support/support_texts.h"
#include "support/help.h"
#include "support/information_box.h"
#include "support/settings_store.h"
#include "support/shell_open.h"
#include "support/web_links.h"
#include "support/window_placement.h"
#include "util/paths.h"

namespace quorvex {

SupportHooks::SupportHooks(Parts parts)
    : store_(std::move(parts.store)),
      opener_(std::move(parts.opener)),
      informationBox_(std::move(parts.informationBox)),
      endpoints_(parts.endpoints),
      programFolder_(std::move(parts.programFolder)),
      about_(std::move(parts.endpoints), std::move(parts.versions), std::move(parts.year), *opener_,
             informationBox_.get()) {}

SupportHooks::~SupportHooks() = default;

void SupportHooks::RestoreWindowPlacement(QWidget& window) { quorvex::RestoreWindowPlacement(*store_, window); }

void SupportHooks::SaveWindowPlacement(QWidget& window) { quorvex::SaveWindowPlacement(*store_, window); }

void SupportHooks::ShowHelp(QWidget& window) {
  quorvex::ShowHelp(programFolder_, *informationBox_, *opener_, &window);
}

void SupportHooks::ShowAbout() { about_.ShowAbout(); }

void SupportHooks::OpenHomePage() { quorvex::OpenHomePage(*opener_, endpoints_); }

// The desktop opens a folder's file address in its file manager; without one, the user is told.
void SupportHooks::ShowInFileManager(const QString& folder) {
  if (ShellOpen(*opener_, folder, WindowState::Normal)) return;
  informationBox_->ShowInformation(nullptr, text::NoFileManagerMessage(folder, endpoints_.supportMailbox));
}

bool SupportHooks::RestoreDeepSearch() { return FetchDeepSearch(*store_); }

void SupportHooks::SaveDeepSearch(bool on) { StoreDeepSearch(*store_, on); }

bool SupportHooks::RestoreTodayRules() { return FetchTodayRules(*store_); }

void SupportHooks::SaveTodayRules(bool on) { StoreTodayRules(*store_, on); }
unsigned SupportHooks::RestoreDeepTimeout() { return FetchDeepTimeout(*store_); }

QString SupportHooks::RestoreBlockList() { return FetchBlockList(*store_); }

void SupportHooks::SaveBlockList(const QString& path) { StoreBlockList(*store_, path); }

std::unique_ptr<WindowHooks> MakeSupportHooks() {
  return std::make_unique<SupportHooks>(SupportHooks::Parts{
      std::make_unique<QtSettingsStore>(), std::make_unique<DesktopUrlOpener>(),
      std::make_unique<MessageBoxInformation>(), BuiltInWebEndpoints(), ProgramFolder(), &RunningVersionTexts,
      &CurrentYear});
}

}  // namespace quorvex
