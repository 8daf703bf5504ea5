// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/help.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

#include "support/support_texts.h"
#include "support_fakes.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

// The order the names must come in: within each of the two places (the folder itself, then its
// hilfe subfolder), index before hilfe, and each name as .htm before .html. FindHelpFile's cases
// below rely on exactly this order.
TEST(HelpFileCandidates, EightNamesInTheirOrder) {
  const std::array<std::string, 8> expected{
      "/opt/quorvex/index.htm",       "/opt/quorvex/index.html",       "/opt/quorvex/hilfe.htm",
      "/opt/quorvex/hilfe.html",      "/opt/quorvex/hilfe/index.htm",  "/opt/quorvex/hilfe/index.html",
      "/opt/quorvex/hilfe/hilfe.htm", "/opt/quorvex/hilfe/hilfe.html"};
  EXPECT_EQ(HelpFileCandidates("/opt/quorvex/"), expected);
  // A folder given without its separator gets one, but never two.
  EXPECT_EQ(HelpFileCandidates("/opt/quorvex"), expected);
}

// "/" already ends in a separator, so none may be added: the first candidate must be "/index.htm",
// not "//index.htm". Every candidate is checked, not just the two ends.
TEST(HelpFileCandidates, RootFolderGetsNoDoubledSeparator) {
  const auto candidates = HelpFileCandidates("/");
  EXPECT_EQ(candidates.front(), "/index.htm");
  EXPECT_EQ(candidates.back(), "/hilfe/hilfe.html");
  for (const std::string& candidate : candidates) EXPECT_EQ(candidate.find("//"), std::string::npos) << candidate;
}

// One layout of the program folder and the page FindHelpFile must pick from it; PrintTo makes
// failures name the case.
struct FindCase {
  const char* name;
  std::vector<std::string> files;    // created with some content
  std::vector<std::string> folders;  // created as folders
  const char* hiddenList;            // contents of the program folder's ".hidden", or null
  const char* expected;              // relative to the program folder; "" for none
  friend void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }
};

class FindHelpFileTest : public ::testing::TestWithParam<FindCase> {};

// The program folder is passed with its trailing separator, and the expected page is joined onto
// that same string, so the result must match it character for character.
TEST_P(FindHelpFileTest, FirstOrdinaryFileWins) {
  const FindCase& c = GetParam();
  testing::TempDir folder;
  for (const std::string& file : c.files) folder.WriteFile(file, "<html></html>");
  for (const std::string& sub : c.folders) folder.MakeFolder(sub);
  if (c.hiddenList) folder.WriteFile(".hidden", c.hiddenList);
  const std::string programFolder = folder.Path().string() + "/";
  // An empty expected name stands for no page; it compares against the empty string FindHelpFile
  // returns when none of the candidates qualifies.
  const std::string expected = *c.expected ? programFolder + c.expected : std::string();
  EXPECT_EQ(FindHelpFile(programFolder), expected) << c.name;
}

// Each case follows the candidate order: hilfe.html (fourth) beats hilfe/index.htm (fifth); a name
// listed in .hidden is skipped for the next one; folders called index.htm and index.html are no
// pages, so the sixth candidate wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindHelpFileTest,
    ::testing::Values(
        FindCase{"nothing there", {}, {}, nullptr, ""},
        FindCase{"index before hilfe", {"index.htm", "hilfe.htm"}, {}, nullptr, "index.htm"},
        FindCase{"htm before html", {"index.html", "index.htm"}, {}, nullptr, "index.htm"},
        FindCase{"html beside wins over subfolder", {"hilfe/index.htm", "hilfe.html"}, {}, nullptr, "hilfe.html"},
        FindCase{"last of eight", {"hilfe/hilfe.html"}, {}, nullptr, "hilfe/hilfe.html"},
        FindCase{"hidden page is passed over", {"index.htm", "hilfe.htm"}, {}, "index.htm\n", "hilfe.htm"},
        FindCase{"a folder is no page", {"hilfe/index.html"}, {"index.htm", "index.html"}, nullptr,
                 "hilfe/index.html"}));

// As the package lays it out: the program in lib/quorvex, the page in share/quorvex. A page
// beside the program still comes first.
TEST(FindHelpFile, TheInstalledPageIsFoundInTheDataFolder) {
  // MakeFolder and WriteFile return the full paths they create, used below as the expected
  // results.
  testing::TempDir prefix;
  const std::string programFolder = prefix.MakeFolder("lib/quorvex");
  const std::string installed = prefix.WriteFile("share/quorvex/index.htm", "<html></html>");
  // The page in the data folder is compared after weakly_canonical, so only where the path leads
  // counts, not how it is spelled from the program folder.
  EXPECT_EQ(std::filesystem::weakly_canonical(FindHelpFile(programFolder)), std::filesystem::path(installed));
  // Once a page exists beside the program it wins, and its path comes back exactly as written.
  const std::string beside = prefix.WriteFile("lib/quorvex/hilfe.html", "<html></html>");
  EXPECT_EQ(FindHelpFile(programFolder), beside);
}

// With an empty folder the only reaction is one information box, owned by the given window, and no
// request to open anything.
TEST(ShowHelp, MissingPageIsReportedAndNothingIsOpened) {
  testing::TempDir folder;
  testing::RecordingInformationBox box;
  testing::RecordingUrlOpener opener;
  QWidget window;
  ShowHelp(folder.Path().string() + "/", box, opener, &window);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
  EXPECT_EQ(box.shown[0].parent, &window);
  EXPECT_TRUE(opener.requests.empty());
}

// In a browser, explicitly: handed to the desktop by the file's type, the page opened a second
// Quorvex where the desktop gave .htm files to it.
TEST(ShowHelp, FoundPageOpensInABrowser) {
  // The space in the folder's name checks that the path survives the round trip through a
  // local-file URL.
  testing::TempDir folder;
  const std::string page = folder.WriteFile("mein ordner/hilfe.htm", "<html></html>");
  testing::RecordingInformationBox box;
  testing::RecordingUrlOpener opener;
  // The folder is given without a trailing separator here.
  ShowHelp(folder / "mein ordner", box, opener, nullptr);
  EXPECT_TRUE(box.shown.empty());
  // The generic opener must stay unused; only the browser path may receive the page.
  EXPECT_TRUE(opener.requests.empty());
  ASSERT_EQ(opener.browserRequests.size(), 1u);
  EXPECT_TRUE(opener.browserRequests[0].isLocalFile());
  EXPECT_EQ(opener.browserRequests[0].toLocalFile(), QString::fromStdString(page));
}

// opens = false makes the opener report that no browser could be started; the message then carries
// the page's full path in place of %1, with \r as its line breaks.
TEST(ShowHelp, NoBrowserIsSaidWithThePagesPlace) {
  testing::TempDir folder;
  const std::string page = folder.WriteFile("hilfe.htm", "<html></html>");
  testing::RecordingInformationBox box;
  testing::RecordingUrlOpener opener;
  opener.opens = false;
  ShowHelp(folder.Path().string() + "/", box, opener, nullptr);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, QStringLiteral("Die Online-Hilfe konnte nicht geöffnet werden: Es ist kein "
                                              "Web-Browser eingerichtet.\r\rSie liegt in der Datei '%1'.")
                                   .arg(QString::fromStdString(page)));
}

struct BrowserCase {
  const char* name;
  std::vector<const char*> installed;
  const char* expected;
};

// Debian's links to the user's browser, sensible-browser first since it honours $BROWSER.
TEST(BrowserProgram, FirstOfDebiansBrowserLinks) {
  // The lookup handed to BrowserProgram answers /usr/bin/<name> for each name in the case's
  // installed list and an empty string otherwise, so the cases fix which name is asked for first.
  for (const BrowserCase& c : {BrowserCase{"both", {"sensible-browser", "x-www-browser"}, "/usr/bin/sensible-browser"},
                               BrowserCase{"only x-www-browser", {"x-www-browser"}, "/usr/bin/x-www-browser"},
                               BrowserCase{"none", {}, ""}}) {
    const QString found = BrowserProgram([&c](const QString& name) {
      for (const char* installed : c.installed) {
        if (name == QLatin1String(installed)) return QStringLiteral("/usr/bin/") + name;
      }
      return QString();
    });
    EXPECT_EQ(found, QString::fromUtf8(c.expected)) << c.name;
  }
}

// Only a mailto address and a local folder get a handler type; an ordinary local file and a web
// address both get an empty string.
TEST(HandlerType, MailAndFoldersHaveOneTheRestNone) {
  testing::TempDir folder;
  const std::string file = folder.WriteFile("a.txt", "x");
  EXPECT_EQ(HandlerTypeOf(QUrl(QStringLiteral("mailto:support@korvanne.example?subject=x"))),
            QStringLiteral("x-scheme-handler/mailto"));
  EXPECT_EQ(HandlerTypeOf(QUrl::fromLocalFile(QString::fromStdString(folder.Path().string()))),
            QStringLiteral("inode/directory"));
  EXPECT_EQ(HandlerTypeOf(QUrl::fromLocalFile(QString::fromStdString(file))), QString());
  EXPECT_EQ(HandlerTypeOf(QUrl(QStringLiteral("https://www.korvanne.example/"))), QString());
}

// QUORVEX_BINARY_DIR is the build's output folder: the page must be there as index.htm, the first
// candidate, so no other one is ever reached.
TEST(HelpPage, TheBuildPutsItBesideTheProgram) {
  const std::string page = FindHelpFile(QUORVEX_BINARY_DIR);
  ASSERT_EQ(page, std::string(QUORVEX_BINARY_DIR) + "/index.htm");
  QFile file(QString::fromStdString(page));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  // Declared as UTF-8 German, and covering the command with each of its options.
  EXPECT_TRUE(html.contains(QStringLiteral("lang=\"de\"")));
  // The charset is matched ignoring case, so UTF-8 written in capitals passes too.
  EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\""), Qt::CaseInsensitive));
  // "-o " keeps its trailing blank so that it matches the short option itself rather than any word
  // merely containing -o.
  for (const char* option : {"quorvex-scan", "--files-from", "--contains", "--exclude", "--sort", "-o ", "--csv",
                             "--help", "--version"}) {
    EXPECT_TRUE(html.contains(QString::fromUtf8(option))) << option;
  }
}

}  // namespace
}  // namespace quorvex
