// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A modal hint to the user: information icon, OK, titled with the product name.
#include <QString>

class QWidget;

namespace quorvex {

class InformationBox {
 public:
  virtual ~InformationBox() = default;
  virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
};

class MessageBoxInformation final : public InformationBox {
 public:
  void ShowInformation(QWidget* parent, const QString& text) override;
};

}  // namespace quorvex
