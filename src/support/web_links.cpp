// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/web_links.h"

#include "support/shell_open.h"
#include "support/support_texts.h"
#include "support/version_texts.h"
#include "support/web_endpoints.h"
#include "util/message_text.h"

namespace quorvex {

namespace {
constexpr std::string_view kUpdateQueryPath = "/?find_update&app=%1&ver=%2&win=%3";
}  // namespace

QString UpdateQueryAddress(const QString& updateHost, const VersionTexts& versions) {
  const std::string messageTemplate = updateHost.toStdString() + std::string(kUpdateQueryPath);
  const std::string product(text::kProductName);
  const std::string full = versions.full.toStdString();
  const std::string system = versions.systemVersion.toStdString();
  const std::string filled = FormatMessageText(messageTemplate, {product, full, system});
  return QString::fromStdString(filled).toLower();
}

QString SupportMailSubject(const VersionTexts& versions) {
  return text::kMailSubjectPrefix + text::ProductName() + versions.shortInBrackets + text::kMailSubjectSystem +
         versions.systemName + QLatin1Char(' ') + versions.systemVersion;
}

QString SupportMailAddress(const QString& mailbox, const VersionTexts& versions) {
  return QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=") + SupportMailSubject(versions);
}

void OpenHomePage(UrlOpener& opener, const WebEndpoints& endpoints) {
  ShellOpen(opener, endpoints.homePage, WindowState::Maximised);
}

void OpenUpdateQuery(UrlOpener& opener, const WebEndpoints& endpoints, const VersionTexts& versions) {
  ShellOpen(opener, UpdateQueryAddress(endpoints.updateHost, versions), WindowState::Maximised);
}

bool WriteSupportMail(UrlOpener& opener, const WebEndpoints& endpoints, const VersionTexts& versions) {
  return ShellOpen(opener, SupportMailAddress(endpoints.supportMailbox, versions), WindowState::NoPreference);
}

}  // namespace quorvex
