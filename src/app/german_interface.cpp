// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "app/german_interface.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/app_texts.h"
#include "util/write_fully.h"

namespace quorvex {

namespace {

const QString kCatalogue = QStringLiteral("qtbase_de.qm");

void WarnCatalogueMissing(const QString& path) {
  const QByteArray line = QString::fromUtf8(app_text::kQtGermanMissing.data(),
                                            static_cast<qsizetype>(app_text::kQtGermanMissing.size()))
                              .arg(path)
                              .toUtf8();
  int errorNumber = 0;
  (void)WriteFully(STDERR_FILENO, std::string_view(line.constData(), static_cast<std::size_t>(line.size())),
                   errorNumber);
}

}  // namespace

QString QtGermanCataloguePath() {
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(kCatalogue);
}

QString InstallGermanInterface(QCoreApplication& app) {
  // The default locale decides how Qt's dialogs show sizes and dates; the system's own (C, or
  // English) would mix with the German texts.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString path = QtGermanCataloguePath();
  auto* translator = new QTranslator(&app);
  // The file by its full name: a lookup by locale would follow the system's language list.
  if (!translator->load(path) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    WarnCatalogueMissing(path);
    return path;
  }
  return {};
}

}  // namespace quorvex
