// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The About dialog: program, version and maker, with the update query, the support e-mail
// and the home page behind the logo. Modeless and without owner; it deletes itself when
// closed, so the next one is composed anew.
//
// A plain window with the dialog frame rather than a QDialog: a QDialog makes the focused
// button its default, and this dialog has no default button. Enter acts on the focused button;
// Escape closes the dialog.
#include <QWidget>

#include "support/version_texts.h"
#include "support/web_endpoints.h"

class QLabel;
class QPushButton;

namespace quorvex {

class InformationBox;
class LogoLabel;
class UrlOpener;

class InfoForm final : public QWidget {
  Q_OBJECT

 public:
  // The client area is this wide; its height fits the text.
  static constexpr int kClientWidth = 626;

  // box: where it says that no mail program could be started; null says nothing.
  InfoForm(WebEndpoints endpoints, VersionTexts versions, int year, UrlOpener& opener, InformationBox* box = nullptr);

  // The label text as composed, with its carriage-return line breaks.
  const QString& ComposedText() const { return composedText_; }
  QPushButton* UpdateButton() const { return updateButton_; }
  QPushButton* MailButton() const { return mailButton_; }
  QPushButton* CloseButton() const { return closeButton_; }
  LogoLabel* Logo() const { return logo_; }
  QLabel* TextLabel() const { return label_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void LayOutControls();
  void ConnectActions();
  void PlaceOnScreen();

  WebEndpoints endpoints_;
  VersionTexts versions_;
  UrlOpener& opener_;
  InformationBox* box_;
  QString composedText_;

  LogoLabel* logo_ = nullptr;
  QLabel* label_ = nullptr;
  QWidget* line_ = nullptr;
  QPushButton* updateButton_ = nullptr;
  QPushButton* mailButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  int buttonHeight_ = 0;  // the designed 37 pixels, or more where the captions need it
};

}  // namespace quorvex
