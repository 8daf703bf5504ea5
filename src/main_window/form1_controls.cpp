// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/form1_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "main_window/address_list_view.h"
#include "main_window/banner_picture.h"
#include "main_window/control_index.h"
#include "main_window/deep_search_badge.h"
#include "main_window/list_menu.h"
#include "main_window/pictures.h"
#include "main_window/status_line.h"
#include "main_window/window_texts.h"

namespace quorvex {

namespace {

constexpr int kTwipsPerPixel = 15;

void PlaceInTwips(QWidget& control, int left, int top, int width, int height) {
  control.setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                      height / kTwipsPerPixel);
}

QPushButton* MakePushButton(QWidget& parent, int index, const QString& caption) {
  auto* button = new QPushButton(caption, &parent);
  SetControlName(*button, QStringLiteral("Btn"), index);
  button->setAutoDefault(false);
  return button;
}

// Caption under a 32 x 32 icon.
QToolButton* MakePictureButton(QWidget& parent, int index, const QString& caption, Picture icon) {
  auto* button = new QToolButton(&parent);
  SetControlName(*button, QStringLiteral("Btn"), index);
  button->setText(caption);
  button->setIcon(WindowPicture(icon));
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

QCheckBox* MakeFilterCheck(QWidget& parent, int index, const QString& caption) {
  auto* check = new QCheckBox(caption, &parent);
  SetControlName(*check, QStringLiteral("AdrTextFragChk"), index);
  return check;
}

QLineEdit* MakeFilterText(QWidget& parent, int index) {
  auto* text = new QLineEdit(&parent);
  SetControlName(*text, QStringLiteral("AdrTextFragTB"), index);
  text->setEnabled(false);
  return text;
}

}  // namespace

std::array<QAbstractButton*, 6> Form1Controls::Buttons() const {
  return {deleteMarked, clearList, saveList, info, help, end};
}

Form1Controls CreateForm1Controls(QWidget& window, const Clock& clock) {
  Form1Controls c;

  c.image3 = new QLabel(&window);
  c.image3->setObjectName(QStringLiteral("Image3"));
  c.image3->setPixmap(WindowPicture(Picture::Decoration));
  c.image3->setScaledContents(true);
  PlaceInTwips(*c.image3, 90, 150, 1845, 3135);

  c.image1 = new BannerPicture(&window);
  PlaceInTwips(*c.image1, 90, 3420, 1845, 480);

  c.frame1 = new QGroupBox(window_text::kFrameCaption, &window);
  SetControlName(*c.frame1, QStringLiteral("Frame1"), 1);
  PlaceInTwips(*c.frame1, 2040, 60, 7020, 3840);

  c.liste = new AddressListView(c.frame1);
  PlaceInTwips(*c.liste, 180, 300, 6675, 2955);
  c.listMenu = new ListMenu(*c.liste);
  c.deepSearchBadge = new DeepSearchBadge(*c.liste);
  c.todayRulesBadge =
      new DeepSearchBadge(*c.liste, window_text::kTodayRulesBadge, QStringLiteral("AdressregelnHinweis"), 1);
  c.deleteMarked = MakePushButton(*c.frame1, 1, window_text::kDeleteMarked);
  PlaceInTwips(*c.deleteMarked, 180, 3360, 2400, 315);
  c.clearList = MakePushButton(*c.frame1, 0, window_text::kClearList);
  PlaceInTwips(*c.clearList, 2790, 3360, 1800, 315);
  c.saveList = MakePushButton(*c.frame1, 5, window_text::kSaveList);
  PlaceInTwips(*c.saveList, 4800, 3360, 2040, 315);

  c.outlookExport = new QCheckBox(window_text::kOutlookExport, &window);
  c.outlookExport->setObjectName(QStringLiteral("OLXImpCHK"));
  PlaceInTwips(*c.outlookExport, 90, 3990, 4215, 255);

  c.filterChecks[0] = MakeFilterCheck(window, 0, window_text::kMustContain);
  PlaceInTwips(*c.filterChecks[0], 90, 4320, 3585, 255);
  c.filterTexts[0] = MakeFilterText(window, 0);
  PlaceInTwips(*c.filterTexts[0], 3720, 4290, 2655, 285);
  c.filterChecks[1] = MakeFilterCheck(window, 1, window_text::kMustNotContain);
  PlaceInTwips(*c.filterChecks[1], 90, 4650, 3585, 255);
  c.filterTexts[1] = MakeFilterText(window, 1);
  PlaceInTwips(*c.filterTexts[1], 3720, 4620, 2655, 285);

  c.info = MakePictureButton(window, 25, window_text::kInfo, Picture::Info);
  PlaceInTwips(*c.info, 6480, 4020, 825, 915);
  c.help = MakePictureButton(window, 10, window_text::kHelp, Picture::Help);
  PlaceInTwips(*c.help, 7350, 4020, 825, 915);
  c.end = MakePictureButton(window, 9, window_text::kEnd, Picture::End);
  PlaceInTwips(*c.end, 8220, 4020, 825, 915);

  c.sbar = new StatusLine(clock, &window);
  PlaceInTwips(*c.sbar, 0, 5010, 9135, 315);

  const std::array<QWidget*, 12> tabOrder{c.liste,         c.deleteMarked,   c.clearList,      c.saveList,
                                          c.end,           c.help,           c.info,           c.outlookExport,
                                          c.filterChecks[0], c.filterTexts[0], c.filterChecks[1], c.filterTexts[1]};
  for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  return c;
}

}  // namespace quorvex
