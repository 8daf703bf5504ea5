// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/german_file_columns.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

namespace quorvex {

QVariant GermanFileColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  const bool ours = role == Qt::DisplayRole && files != nullptr &&
                    (index.column() == kSizeColumn || index.column() == kModifiedColumn);
  if (!ours) return QIdentityProxyModel::data(index, role);
  const QLocale german(QLocale::German, QLocale::Germany);
  const QFileInfo info = files->fileInfo(mapToSource(index));
  if (index.column() == kModifiedColumn) return german.toString(info.lastModified(), QLocale::ShortFormat);
  // Folders have no size to show, as in the file model itself.
  if (info.isDir()) return QIdentityProxyModel::data(index, role);
  return german.formattedDataSize(info.size());
}

}  // namespace quorvex
