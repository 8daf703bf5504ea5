// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/web_links.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <ostream>

#include "support/shell_open.h"
#include "support/version_texts.h"
#include "support/web_endpoints.h"
#include "support_fakes.h"

namespace quorvex {
namespace {

// Checks how update, home-page and support-mail addresses are built and opened, how the running
// system is named, and how ShellOpen turns targets and window states into what the opener
// receives. The two VersionTexts differ only in system name and version. The update host is
// written in mixed case so the tests can show that the finished address is lower-cased as a whole.
// Every open is checked through a RecordingUrlOpener, looking at both the URL and the window state
// it asked for.
const VersionTexts kXp{QStringLiteral("1.8.8"), QStringLiteral(" (V1.8)"), QStringLiteral("Windows"),
                       QStringLiteral("5.1.2600")};
const VersionTexts kLinux{QStringLiteral("1.8.8"), QStringLiteral(" (V1.8)"), QStringLiteral("Linux"),
                          QStringLiteral("6.1.0")};
const WebEndpoints kEndpoints{QStringLiteral("https://www.korvanne.example/"),
                              QStringLiteral("https://WWW.Korvanne.EXAMPLE"), QStringLiteral("support@korvanne.example")};

TEST(UpdateQuery, FilledAndLowerCasedAsAWhole) {
  // The host comes in mixed case and leaves in lower case, with the app, program version and
  // system version appended as query parameters.
  EXPECT_EQ(UpdateQueryAddress(kEndpoints.updateHost, kXp),
            QStringLiteral("https://www.korvanne.example/?find_update&app=quorvex&ver=1.8.8&win=5.1.2600"));
}

TEST(UpdateQuery, OpensMaximisedWithoutPercentEncoding) {
  testing::RecordingUrlOpener opener;
  OpenUpdateQuery(opener, kEndpoints, kLinux);
  ASSERT_EQ(opener.requests.size(), 1u);
  // Reading the encoded form checks that opening added no percent escapes to the query.
  EXPECT_EQ(QString::fromLatin1(opener.requests[0].url.toEncoded()),
            QStringLiteral("https://www.korvanne.example/?find_update&app=quorvex&ver=1.8.8&win=6.1.0"));
  EXPECT_EQ(opener.requests[0].state, WindowState::Maximised);
}

TEST(HomePage, OpensMaximised) {
  testing::RecordingUrlOpener opener;
  OpenHomePage(opener, kEndpoints);
  ASSERT_EQ(opener.requests.size(), 1u);
  EXPECT_EQ(opener.requests[0].url, QUrl(QStringLiteral("https://www.korvanne.example/")));
  EXPECT_EQ(opener.requests[0].state, WindowState::Maximised);
}

TEST(SupportMail, AddressCarriesTheSubjectAsWritten) {
  // The address string keeps the subject exactly as written, blanks included; encoding happens
  // only when it becomes a URL.
  EXPECT_EQ(SupportMailAddress(kEndpoints.supportMailbox, kXp),
            QStringLiteral("mailto:support@korvanne.example?subject=Ihre Software Quorvex (V1.8) unter Windows 5.1.2600"));
}

TEST(SupportMail, MailProgramReceivesExactlyTheSubject) {
  testing::RecordingUrlOpener opener;
  WriteSupportMail(opener, kEndpoints, kLinux);
  ASSERT_EQ(opener.requests.size(), 1u);
  const QUrl& url = opener.requests[0].url;
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(), QStringLiteral("support@korvanne.example"));
  // Fully decoded, the subject read from the opened URL must equal the built text character for
  // character.
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Ihre Software Quorvex (V1.8) unter Linux 6.1.0"));
  // Blanks are encoded for transport; nothing in the address breaks it apart.
  EXPECT_FALSE(url.toEncoded().contains(' '));
  // The mail program opens in a normal window, whereas web pages open maximised.
  EXPECT_EQ(opener.requests[0].state, WindowState::Normal);
}

struct SystemNameCase {
  const char* kernelType;
  const char* shown;
  friend void PrintTo(const SystemNameCase& c, std::ostream* out) { *out << '"' << c.kernelType << '"'; }
};

class SystemNameTest : public ::testing::TestWithParam<SystemNameCase> {};

TEST_P(SystemNameTest, NamesTheRunningSystem) {
  EXPECT_EQ(SystemNameToShow(QString::fromUtf8(GetParam().kernelType)), QString::fromUtf8(GetParam().shown));
}

// Apart from "winnt", which becomes "Windows", the kernel type is shown with only its first letter
// capitalised, and an empty type stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, SystemNameTest,
                         ::testing::Values(SystemNameCase{"linux", "Linux"}, SystemNameCase{"winnt", "Windows"},
                                           SystemNameCase{"freebsd", "Freebsd"}, SystemNameCase{"darwin", "Darwin"},
                                           SystemNameCase{"", ""}));

TEST(VersionTexts, RunningProgramAndSystem) {
  const VersionTexts texts = RunningVersionTexts();
  EXPECT_EQ(texts.full, QStringLiteral("1.8.8"));
  EXPECT_EQ(texts.shortInBrackets, QStringLiteral(" (V1.8)"));
#ifdef Q_OS_LINUX
  // A subject that said Windows on Linux would be plainly wrong.
  EXPECT_EQ(texts.systemName, QStringLiteral("Linux"));
#endif
  // The system version is only required to be non-empty, because its value depends on the machine
  // running the test.
  EXPECT_FALSE(texts.systemVersion.isEmpty());
}

struct StateCase {
  WindowState given;
  WindowState passed;
  friend void PrintTo(const StateCase& c, std::ostream* out) { *out << static_cast<int>(c.given); }
};

class ShellOpenStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(ShellOpenStateTest, NoPreferenceMeansNormal) {
  testing::RecordingUrlOpener opener;
  ShellOpen(opener, QStringLiteral("https://www.korvanne.example/"), GetParam().given);
  ASSERT_EQ(opener.requests.size(), 1u);
  EXPECT_EQ(opener.requests[0].state, GetParam().passed);
}

// Only NoPreference is changed: it reaches the opener as Normal, and the other two states pass
// through as given.
INSTANTIATE_TEST_SUITE_P(Cases, ShellOpenStateTest,
                         ::testing::Values(StateCase{WindowState::NoPreference, WindowState::Normal},
                                           StateCase{WindowState::Normal, WindowState::Normal},
                                           StateCase{WindowState::Maximised, WindowState::Maximised}));

TEST(ShellOpen, PathsBecomeFileAddressesWithTheirCharactersIntact) {
  // The path holds a non-ASCII letter, a blank, a '#' that would otherwise start a fragment and a
  // '%' that would otherwise start an escape.
  const QString path = QStringLiteral("/home/jörg/Mein Ordner #1/100% hilfe.htm");
  const QUrl url = TargetToUrl(path);
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), path);
}

}  // namespace
}  // namespace quorvex
