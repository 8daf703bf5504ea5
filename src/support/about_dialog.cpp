// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/about_dialog.h"

#include <QDate>

#include "support/info_form.h"

namespace quorvex {

AboutDialog::AboutDialog(WebEndpoints endpoints, VersionSource versions, YearSource year, UrlOpener& opener,
                         InformationBox* box)
    : endpoints_(std::move(endpoints)),
      versions_(std::move(versions)),
      year_(std::move(year)),
      opener_(opener),
      box_(box) {}

AboutDialog::~AboutDialog() {
  // The dialog has no owner widget and normally deletes itself when closed; one still open
  // when the program ends holds a reference to the opener and must go first.
  delete form_.data();
}

void AboutDialog::ShowAbout() {
  if (!form_) {
    // Owned by itself (WA_DeleteOnClose); form_ becomes null when it is gone.
    form_ = new InfoForm(endpoints_, versions_(), year_(), opener_, box_);
  }
  form_->show();
  form_->raise();
  form_->activateWindow();
}

InfoForm* AboutDialog::OpenForm() const { return form_; }

int CurrentYear() { return QDate::currentDate().year(); }

}  // namespace quorvex
