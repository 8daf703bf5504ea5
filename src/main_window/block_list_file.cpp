// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/block_list_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <new>

#include "main_window/window_texts.h"
#include "util/file_io.h"

namespace quorvex {

LoadedBlockList LoadBlockListFile(const QString& path) {
  LoadedBlockList loaded;
  auto list = std::make_shared<BlockList>();
  std::optional<BlockListError> problem;
  try {
    problem = LoadBlockList(QFile::encodeName(path).toStdString(), *list);
  } catch (const std::bad_alloc&) {
    problem = BlockListError{BlockListError::Kind::Unreadable, 0, DescribeErrorNumber(ENOMEM)};
  }
  if (!problem) {
    loaded.list = std::move(list);
    return loaded;
  }
  loaded.problem = QString::fromStdString(problem->message);
  loaded.missing = problem->kind == BlockListError::Kind::Missing;
  return loaded;
}

QString BlockListLoadedStatus(const QString& path, const BlockList& list) {
  const QLocale german(QLocale::German);
  return window_text::BlockListLoadedText(QFileInfo(path).fileName(),
                                          german.toString(static_cast<qulonglong>(list.AddressCount())),
                                          list.AddressCount() == 1,
                                          german.toString(static_cast<qulonglong>(list.DomainCount())),
                                          list.DomainCount() == 1);
}

}  // namespace quorvex
