// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Control arrays: the elements of one array share an objectName ("Btn", "AdrTextFragChk",
// "AdrTextFragTB") and are told apart by the dynamic property "index", the element's identity.
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace quorvex {

inline constexpr const char* kControlIndexProperty = "index";

inline void SetControlName(QWidget& control, const QString& name, int index) {
  control.setObjectName(name);
  control.setProperty(kControlIndexProperty, index);
}

// The index of a control-array element, or -1 for a control outside any array.
inline int ControlIndex(const QObject& control) {
  const QVariant index = control.property(kControlIndexProperty);
  return index.isValid() ? index.toInt() : -1;
}

// The element name(index) below root; nullptr when there is none.
template <typename Control>
Control* FindControl(const QObject& root, const QString& name, int index) {
  for (Control* control : root.findChildren<Control*>(name)) {
    if (ControlIndex(*control) == index) return control;
  }
  return nullptr;
}

}  // namespace quorvex
