// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/window_placement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <ostream>

#include "support/settings_store.h"
#include "support_fakes.h"

namespace quorvex {
namespace {

// Tests the pure rules of window placement, then the same rules run through real widgets and
// settings files. ParseWholeNumber accepts only plain decimal text. ChoosePlacement combines two
// such texts with screen and window sizes in twips to keep a saved position or to centre the
// window. The widget tests save and restore positions through a QtSettingsStore file or a
// MemorySettingsStore, and compare the result against the primary screen of the offscreen platform
// set up by the test main. The last tests check that a store which cannot be written does not stop
// a save, and where the default user store puts its file.
struct ParseCase {
  const char* text;
  std::optional<int> expected;
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class ParseWholeNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWholeNumberTest, AcceptsOnlyPlainDecimalText) {
  EXPECT_EQ(ParseWholeNumber(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWholeNumberTest,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"750", 750}, ParseCase{"-15", -15},
                      ParseCase{"-2147483648", -2147483647 - 1}, ParseCase{"", std::nullopt},
                      ParseCase{"abc", std::nullopt}, ParseCase{"12x", std::nullopt}, ParseCase{" 7", std::nullopt},
                      ParseCase{"7 ", std::nullopt}, ParseCase{"+7", std::nullopt}, ParseCase{"-", std::nullopt},
                      ParseCase{"1.5", std::nullopt}, ParseCase{"99999999999", std::nullopt},
                      // Full-width digits are no decimal text here.
                      ParseCase{"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt}));

struct PlacementCase {
  const char* name;
  const char* top;
  const char* left;
  TwipsSize screen;
  TwipsSize window;
  Placement expected;
  friend void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }
};

class ChoosePlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ChoosePlacementTest, FollowsTheRules) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(ChoosePlacement(QString::fromUtf8(c.top), QString::fromUtf8(c.left), c.screen, c.window), c.expected)
      << c.name;
}

// A 1280 x 720 pixel screen and a 600 x 400 pixel window, in twips.
constexpr TwipsSize kScreen{19200, 10800};
constexpr TwipsSize kWindow{9000, 6000};
// Centred means half of what the screen has to spare on each axis: (19200 − 9000) / 2 = 5100
// across and (10800 − 6000) / 2 = 2400 down. The point is ordered (left, top).
constexpr Placement kCentred{{5100, 2400}, true};

// A saved position is kept only if both values are at least 0 and at least half the window stays
// on screen. With left 14700, 14700 + 9000 / 2 = 19200 still fits, but 14701 does not. Any other
// case, including the "-1" read when keys are missing, is centred.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePlacementTest,
    ::testing::Values(
        PlacementCase{"no keys read as -1", "-1", "-1", kScreen, kWindow, kCentred},
        PlacementCase{"top-left corner is kept", "0", "0", kScreen, kWindow, {{0, 0}, false}},
        PlacementCase{"ordinary position", "1500", "3000", kScreen, kWindow, {{3000, 1500}, false}},
        PlacementCase{"top equal to screen height", "10800", "0", kScreen, kWindow, kCentred},
        PlacementCase{"left equal to screen width", "0", "19200", kScreen, kWindow, kCentred},
        // A corner on the screen is not enough: half the window must be there.
        PlacementCase{"just inside, but almost all off screen", "10799", "19199", kScreen, kWindow, kCentred},
        PlacementCase{"half the window on screen is kept", "7800", "14700", kScreen, kWindow,
                      {{14700, 7800}, false}},
        PlacementCase{"less than half its width on screen", "0", "14701", kScreen, kWindow, kCentred},
        PlacementCase{"less than half its height on screen", "7801", "0", kScreen, kWindow, kCentred},
        PlacementCase{"window larger than screen, at its corner", "0", "0", {1000, 1000}, {1101, 1301},
                      {{0, 0}, false}},
        PlacementCase{"huge window does not overflow", "10000", "19000", kScreen, {2147483000, 2147483000},
                      {{(19200 - 2147483000) / 2, (10800 - 2147483000) / 2}, true}},
        PlacementCase{"negative top", "-15", "300", kScreen, kWindow, kCentred},
        PlacementCase{"negative left", "300", "-15", kScreen, kWindow, kCentred},
        PlacementCase{"garbage top", "abc", "300", kScreen, kWindow, kCentred},
        PlacementCase{"empty left", "300", "", kScreen, kWindow, kCentred},
        PlacementCase{"trailing letters", "12x", "300", kScreen, kWindow, kCentred},
        PlacementCase{"leading blank", " 7", "300", kScreen, kWindow, kCentred},
        // Differences of -101 and -301 twips: halved toward zero, not toward minus infinity.
        PlacementCase{"window larger than screen", "-1", "-1", {1000, 1000}, {1101, 1301}, {{-50, -150}, true}},
        PlacementCase{"odd difference rounds toward zero", "-1", "-1", {1001, 1003}, {0, 0}, {{500, 501}, true}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) {
      // gtest allows only letters, digits and underscores in parameter names, so every other
      // character of the row label becomes '_'.
      std::string name = row.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The size is in pixels and comes from the offscreen platform chosen by the test main, unless the
// environment names another platform.
QSize PrimaryScreenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

TEST(WindowPlacement, SaveThenRestoreInAnotherRunPutsTheWindowBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("Quorvex.conf"));
  {
    // The inner block ends the store and the window before the file is read back, as happens
    // between two runs of the program.
    QtSettingsStore store(file);
    QWidget window;
    window.resize(200, 100);
    window.move(120, 45);
    SaveWindowPlacement(store, window);
  }
  // Twips as decimal text, under exactly these keys.
  QSettings written(file, QSettings::IniFormat);
  // 45 pixels × 15 = 675 twips for the top, and 120 × 15 = 1800 for the left.
  EXPECT_EQ(written.value(QStringLiteral("_Top")).toString(), QStringLiteral("675"));
  EXPECT_EQ(written.value(QStringLiteral("_Left")).toString(), QStringLiteral("1800"));

  QtSettingsStore reopened(file);
  QWidget window;
  window.resize(200, 100);
  RestoreWindowPlacement(reopened, window);
  EXPECT_EQ(window.pos(), QPoint(120, 45));
}

TEST(WindowPlacement, FirstStartCentresOnThePrimaryScreen) {
  testing::MemorySettingsStore store;
  QWidget window;
  window.resize(200, 100);
  // The empty store gives the defaults for both keys, so the window is centred, with odd
  // differences halved toward zero as integer division does.
  RestoreWindowPlacement(store, window);
  const QSize screen = PrimaryScreenSize();
  EXPECT_EQ(window.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

TEST(WindowPlacement, HandEditedValueThatIsNoNumberCentres) {
  testing::MemorySettingsStore store;
  // Only the top value is bad, but one unreadable value is enough to centre the window, even
  // though the left value is valid.
  store.values.insert(QStringLiteral("_Top"), QStringLiteral("12x"));
  store.values.insert(QStringLiteral("_Left"), QStringLiteral("150"));
  QWidget window;
  window.resize(300, 200);
  RestoreWindowPlacement(store, window);
  const QSize screen = PrimaryScreenSize();
  EXPECT_EQ(window.pos(), QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
}

TEST(WindowPlacement, WindowNeverSizedIsCentredWithTheSizeItWillBeShownWith) {
  testing::MemorySettingsStore store;
  QWidget window;
  // The window is never resized. The test checks that it is centred using the size it actually
  // ends up with, which is at least its minimum width.
  window.setMinimumSize(420, 260);
  RestoreWindowPlacement(store, window);
  const QSize shown = window.size();
  EXPECT_GE(shown.width(), 420);
  const QSize screen = PrimaryScreenSize();
  EXPECT_EQ(window.pos(), QPoint((screen.width() - shown.width()) / 2, (screen.height() - shown.height()) / 2));
}

TEST(WindowPlacement, StoreThatCannotBeWrittenDoesNotStopClosing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A settings file below a regular file can never be created, not even by root.
  QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
  // The regular file created here is what makes the folder path below impossible to use.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QtSettingsStore store(folder.filePath(QStringLiteral("not-a-folder/Quorvex.conf")));

  // The store reports failure by returning false, not by throwing.
  EXPECT_FALSE(store.StoreSetting(QStringLiteral("_Top"), QStringLiteral("15")));
  QWidget window;
  window.move(10, 10);
  SaveWindowPlacement(store, window);  // returns normally, nothing thrown or shown
}

TEST(SettingsStore, MissingKeyGivesTheDefaultAndStoringReplaces) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QtSettingsStore store(folder.filePath(QStringLiteral("s.conf")));
  EXPECT_EQ(store.FetchSetting(QStringLiteral("_Top"), QStringLiteral("-1")), QStringLiteral("-1"));
  EXPECT_TRUE(store.StoreSetting(QStringLiteral("_Top"), QStringLiteral("30")));
  // A second write to the same key replaces the first value, so the store keeps only -45.
  EXPECT_TRUE(store.StoreSetting(QStringLiteral("_Top"), QStringLiteral("-45")));
  EXPECT_EQ(store.FetchSetting(QStringLiteral("_Top"), QStringLiteral("-1")), QStringLiteral("-45"));
}

TEST(SettingsStore, UserStoreLiesUnderTheMakerAndProductNames) {
  // The test main points the user's configuration folder at a temporary one.
  const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  ASSERT_FALSE(configHome.isEmpty());
  {
    QtSettingsStore store;
    EXPECT_TRUE(store.StoreSetting(QStringLiteral("_Left"), QStringLiteral("1500")));
  }
  // The default store writes below the configuration folder, in a folder named after the maker, to
  // a file named after the product.
  const QString expectedFile = configHome + QStringLiteral("/Korvanne Software/Quorvex.conf");
  ASSERT_TRUE(QFile::exists(expectedFile));
  QSettings written(expectedFile, QSettings::IniFormat);
  EXPECT_EQ(written.value(QStringLiteral("_Left")).toString(), QStringLiteral("1500"));
}

}  // namespace
}  // namespace quorvex
