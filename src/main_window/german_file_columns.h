// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The save dialog's file list with its sizes and dates written the German way. Qt's own file
// model writes them in the system's locale ("13 Dec 2026", "4.02 KiB" under an English or C
// system), which would stand out among the dialog's German texts.
#include <QIdentityProxyModel>

namespace quorvex {

class GermanFileColumns final : public QIdentityProxyModel {
  Q_OBJECT

 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // The file model's columns.
  static constexpr int kSizeColumn = 1;
  static constexpr int kModifiedColumn = 3;

  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace quorvex
