// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/web_endpoints.h"

#include <QUrl>

namespace quorvex {

WebEndpoints BuiltInWebEndpoints() {
  return WebEndpoints{QStringLiteral(QUORVEX_HOME_PAGE), QStringLiteral(QUORVEX_UPDATE_HOST),
                      QStringLiteral(QUORVEX_SUPPORT_MAIL)};
}

QString WebHostInCapitals(const WebEndpoints& endpoints) {
  const QString host = QUrl(endpoints.homePage).host();
  return (host.isEmpty() ? endpoints.homePage : host).toUpper();
}

}  // namespace quorvex
