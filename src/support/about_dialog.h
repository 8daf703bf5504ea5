// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// ShowAbout: one About dialog at a time. A second call brings the open one to the front
// without composing it again; once closed, the next call composes a new one, so the year
// and the version texts are taken afresh.
#include <QPointer>
#include <functional>

#include "support/version_texts.h"
#include "support/web_endpoints.h"

namespace quorvex {

class InfoForm;
class InformationBox;
class UrlOpener;

class AboutDialog {
 public:
  using VersionSource = std::function<VersionTexts()>;
  using YearSource = std::function<int()>;

  // The opener (and the box, when given) must outlive this object. box: where the dialog says
  // that no mail program could be started.
  AboutDialog(WebEndpoints endpoints, VersionSource versions, YearSource year, UrlOpener& opener,
              InformationBox* box = nullptr);
  ~AboutDialog();
  AboutDialog(const AboutDialog&) = delete;
  AboutDialog& operator=(const AboutDialog&) = delete;

  void ShowAbout();
  // The open dialog, or null.
  InfoForm* OpenForm() const;

 private:
  WebEndpoints endpoints_;
  VersionSource versions_;
  YearSource year_;
  UrlOpener& opener_;
  InformationBox* box_;
  QPointer<InfoForm> form_;
};

// This year by the local clock.
int CurrentYear();

}  // namespace quorvex
