// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Where the web links lead. The addresses are build settings (see this folder's CMakeLists),
// so a build points only at the host it was configured for.
#include <QString>

namespace quorvex {

struct WebEndpoints {
  QString homePage;        // the maker's root page, e.g. "https://www.korvanne.example/"
  QString updateHost;      // scheme and host without a trailing slash
  QString supportMailbox;  // a bare address, no "mailto:"
};

// The addresses this build was configured with.
WebEndpoints BuiltInWebEndpoints();

// The host of the home page in capitals ("WWW.KORVANNE.EXAMPLE"); the whole text in capitals
// when it holds no host.
QString WebHostInCapitals(const WebEndpoints& endpoints);

}  // namespace quorvex
