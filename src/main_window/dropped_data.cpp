// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/dropped_data.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace quorvex {

DroppedData ReadDroppedData(const QMimeData& mime) {
  DroppedData drop;
  if (!mime.hasUrls()) return drop;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (path.isEmpty()) continue;
    drop.paths.push_back(QFile::encodeName(path).toStdString());
  }
  drop.carriesFileList = !drop.paths.empty();
  return drop;
}

}  // namespace quorvex
