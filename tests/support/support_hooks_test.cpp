// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/support_hooks.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "support/info_form.h"
#include "support_fakes.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

// Checks SupportHooks against in-memory and recording fakes, so that placement, help, the home
// page, the about dialog, the file manager and the deep-search flag can each be watched through
// what the fakes record. MakeHooks builds one SupportHooks from fresh fakes and keeps raw pointers
// to them, so each test can read what was stored, opened or shown after ownership has passed to
// the hooks. Those pointers are meant for use while `made.hooks` lives. Each test gives the hooks
// its own temporary program folder, written with a trailing slash.
struct Hooks {
  testing::MemorySettingsStore* store;
  testing::RecordingUrlOpener* opener;
  testing::RecordingInformationBox* box;
  std::unique_ptr<SupportHooks> hooks;
};

Hooks MakeHooks(const std::string& programFolder) {
  auto store = std::make_unique<testing::MemorySettingsStore>();
  auto opener = std::make_unique<testing::RecordingUrlOpener>();
  auto box = std::make_unique<testing::RecordingInformationBox>();
  // The raw pointers must be taken before the moves below, because after `std::move` the
  // unique_ptrs are null and `get()` would give nullptr.
  Hooks made{store.get(), opener.get(), box.get(), nullptr};
  // The parts are the three fakes, the web endpoints, the program folder and two callables that
  // supply fixed version texts and a fixed number, so the results do not depend on the running
  // system.
  made.hooks = std::make_unique<SupportHooks>(SupportHooks::Parts{
      std::move(store), std::move(opener), std::move(box),
      WebEndpoints{QStringLiteral("https://www.korvanne.example/"), QStringLiteral("https://www.korvanne.example"),
                   QStringLiteral("support@korvanne.example")},
      programFolder,
      [] {
        return VersionTexts{QStringLiteral("1.8.8"), QStringLiteral(" (V1.8)"), QStringLiteral("Linux"),
                            QStringLiteral("6.1.0")};
      },
      [] { return 2024; }});
  return made;
}

TEST(SupportHooks, PlacementGoesThroughTheStore) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  QWidget window;
  window.resize(100, 80);
  window.move(30, 20);
  made.hooks->SaveWindowPlacement(window);
  // The window sits at (30, 20) pixels and is stored as twips at 15 per pixel: top 20 × 15 = 300
  // and left 30 × 15 = 450, each as decimal text.
  EXPECT_EQ(made.store->values.value(QStringLiteral("_Top")), QStringLiteral("300"));
  EXPECT_EQ(made.store->values.value(QStringLiteral("_Left")), QStringLiteral("450"));

  QWidget next;
  next.resize(100, 80);
  // A second window reads the same store and gets 300 / 15 = 20 and 450 / 15 = 30 back, so the
  // twips round-trip to the original pixels.
  made.hooks->RestoreWindowPlacement(next);
  EXPECT_EQ(next.pos(), QPoint(30, 20));
}

TEST(SupportHooks, HelpIsLookedForInTheProgramFolder) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  QWidget window;
  // There is no help file in the empty folder yet, so ShowHelp shows one information box and asks
  // the browser for nothing.
  made.hooks->ShowHelp(window);
  ASSERT_EQ(made.box->shown.size(), 1u);
  EXPECT_TRUE(made.opener->browserRequests.empty());

  // With the help page now present, the same call opens it in the browser as a local file and
  // shows no further box.
  folder.WriteFile("hilfe/index.htm", "<html></html>");
  made.hooks->ShowHelp(window);
  EXPECT_EQ(made.box->shown.size(), 1u);
  ASSERT_EQ(made.opener->browserRequests.size(), 1u);
  EXPECT_EQ(made.opener->browserRequests[0].toLocalFile(), QString::fromStdString(folder / "hilfe/index.htm"));
}

TEST(SupportHooks, HomePageAndOneAboutDialog) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  made.hooks->OpenHomePage();
  ASSERT_EQ(made.opener->requests.size(), 1u);
  EXPECT_EQ(made.opener->requests[0].state, WindowState::Maximised);

  // The second ShowAbout finds the form that is already open and returns it, rather than creating
  // another dialog.
  made.hooks->ShowAbout();
  InfoForm* first = made.hooks->About().OpenForm();
  made.hooks->ShowAbout();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(made.hooks->About().OpenForm(), first);
  // Ending the program with the dialog still open must not leave it pointing at a gone opener.
  made.hooks.reset();
}

TEST(SupportHooks, FileManagerOpensTheFolder) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  // A comma and a line break in the folder name survive the way through the file address.
  const QString shown = QStringLiteral("/ablage/Kunden, alt\nneu");
  made.hooks->ShowInFileManager(shown);
  ASSERT_EQ(made.opener->requests.size(), 1u);
  EXPECT_TRUE(made.opener->requests[0].url.isLocalFile());
  EXPECT_EQ(made.opener->requests[0].url.toLocalFile(), shown);
  // A folder opens in a normal window, while the home page above opens maximised.
  EXPECT_EQ(made.opener->requests[0].state, WindowState::Normal);
}

// Without a file manager the request went nowhere and nothing was seen; now the user is told,
// with the folder and the support address.
TEST(SupportHooks, NoFileManagerIsSaid) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  // The opener now reports failure, as if no program on the desktop could show the folder.
  made.opener->opens = false;
  made.hooks->ShowInFileManager(QStringLiteral("/ablage/kunden"));
  ASSERT_EQ(made.box->shown.size(), 1u);
  // The message separates its lines with carriage returns and names both the folder and the
  // support mailbox from the endpoints.
  EXPECT_EQ(made.box->shown[0].text,
            QStringLiteral("Es ist kein Dateimanager eingerichtet, der den Ordner '/ablage/kunden'\rzeigen könnte."
                           "\r\rBei Fragen erreichen Sie den Support unter support@korvanne.example"));
}

TEST(SupportHooks, DeepSearchGoesThroughTheStore) {
  testing::TempDir folder;
  Hooks made = MakeHooks(folder.Path().string() + "/");
  // The store is empty, so the flag reads as false before anything has been saved.
  EXPECT_FALSE(made.hooks->RestoreDeepSearch());
  made.hooks->SaveDeepSearch(true);
  // True is stored as the text "1" under the key Tiefensuche.
  EXPECT_EQ(made.store->values.value(QStringLiteral("Tiefensuche")), QStringLiteral("1"));
  EXPECT_TRUE(made.hooks->RestoreDeepSearch());
}

TEST(SupportHooks, RealHooksAreMade) {
  // The factory returns the abstract WindowHooks, and the cast checks that the object behind it is
  // a SupportHooks.
  const std::unique_ptr<WindowHooks> hooks = MakeSupportHooks();
  EXPECT_NE(dynamic_cast<SupportHooks*>(hooks.get()), nullptr);
}

}  // namespace
}  // namespace quorvex
