// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The fixed web links: the maker's home page, the update query and the support e-mail.
#include <QString>

namespace quorvex {

class UrlOpener;
struct VersionTexts;
struct WebEndpoints;

// The update query on updateHost for the given versions, lower-cased as a whole (scheme,
// host and product name too) and not percent-encoded, e.g.
// "https://www.korvanne.example/?find_update&app=quorvex&ver=1.8.8&win=6.1.0".
QString UpdateQueryAddress(const QString& updateHost, const VersionTexts& versions);

// "mailto:<mailbox>?subject=Ihre Software Quorvex (V1.8) unter Linux 6.1.0", unencoded;
// ShellOpen encodes it for transport.
QString SupportMailAddress(const QString& mailbox, const VersionTexts& versions);
// Its subject alone: "Ihre Software Quorvex (V1.8) unter Linux 6.1.0".
QString SupportMailSubject(const VersionTexts& versions);

// The home page, maximised.
void OpenHomePage(UrlOpener& opener, const WebEndpoints& endpoints);
// The update query, maximised.
void OpenUpdateQuery(UrlOpener& opener, const WebEndpoints& endpoints, const VersionTexts& versions);
// The support e-mail in the mail program, normal window; false when there is none.
bool WriteSupportMail(UrlOpener& opener, const WebEndpoints& endpoints, const VersionTexts& versions);

}  // namespace quorvex
