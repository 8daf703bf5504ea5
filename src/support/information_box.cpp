// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/information_box.h"

#include <QMessageBox>

#include "support/support_texts.h"

namespace quorvex {

void MessageBoxInformation::ShowInformation(QWidget* parent, const QString& text) {
  // A lone carriage return is our line break; the box breaks lines at "\n".
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox::information(parent, text::ProductName(), shown, QMessageBox::Ok);
}

}  // namespace quorvex
