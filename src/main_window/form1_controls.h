// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The controls of the main window: names, captions, access keys, places and tab order. The
// places are the design's twips divided by 15.
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAbstractButton;
class QWidget;

namespace quorvex {

class AddressListView;
class BannerPicture;
class Clock;
class DeepSearchBadge;
class ListMenu;
class StatusLine;

struct Form1Controls {
  QLabel* image3 = nullptr;
  BannerPicture* image1 = nullptr;
  QGroupBox* frame1 = nullptr;
  AddressListView* liste = nullptr;
  ListMenu* listMenu = nullptr;  // the context menu of Liste
  DeepSearchBadge* deepSearchBadge = nullptr;  // below Liste's rows, at the right, while deep search is on
  DeepSearchBadge* todayRulesBadge = nullptr;  // left of it while today's address rules are on
  QPushButton* deleteMarked = nullptr;  // Btn(1)
  QPushButton* clearList = nullptr;     // Btn(0)
  QPushButton* saveList = nullptr;      // Btn(5)
  QCheckBox* outlookExport = nullptr;   // OLXImpCHK
  std::array<QCheckBox*, 2> filterChecks{};  // AdrTextFragChk(0), (1)
  std::array<QLineEdit*, 2> filterTexts{};   // AdrTextFragTB(0), (1)
  QToolButton* info = nullptr;  // Btn(25)
  QToolButton* help = nullptr;  // Btn(10)
  QToolButton* end = nullptr;   // Btn(9)
  StatusLine* sbar = nullptr;

  // Every element of the control array Btn.
  std::array<QAbstractButton*, 6> Buttons() const;
};

// Creates the controls as children of window, in their start state.
Form1Controls CreateForm1Controls(QWidget& window, const Clock& clock);

}  // namespace quorvex
