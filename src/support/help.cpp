// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/help.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include "support/information_box.h"
#include "support/shell_open.h"
#include "support/support_texts.h"
#include "util/file_io.h"
#include "util/paths.h"

// The data folder seen from the program folder, as installed (set by the build).
#ifndef QUORVEX_DATA_FOLDER_FROM_PROGRAM_FOLDER
#define QUORVEX_DATA_FOLDER_FROM_PROGRAM_FOLDER "../../share/quorvex"
#endif

namespace quorvex {

std::array<std::string, 8> HelpFileCandidates(const std::string& programFolder) {
  const std::string folder = WithTrailingBackslash(programFolder);
  const std::string subfolder = std::string("hilfe") + kPathSeparator;
  std::array<std::string, 8> candidates;
  std::size_t next = 0;
  // Nested so that the page beside the program wins over the subfolder, "index" over
  // "hilfe", and ".htm" over ".html".
  for (const bool inSubfolder : {false, true}) {
    for (const bool namedHilfe : {false, true}) {
      for (const bool longExtension : {false, true}) {
        candidates[next++] = folder + ChooseText(subfolder, inSubfolder, "") +
                             ChooseText("hilfe", namedHilfe, "index") + ".htm" +
                             ChooseText("l", longExtension, "");
      }
    }
  }
  return candidates;
}

std::string InstalledHelpFile(const std::string& programFolder) {
  return WithTrailingBackslash(programFolder) + QUORVEX_DATA_FOLDER_FROM_PROGRAM_FOLDER + kPathSeparator + "index.htm";
}

std::string FindHelpFile(const std::string& programFolder) {
  for (const std::string& candidate : HelpFileCandidates(programFolder)) {
    if (FileExists(candidate)) return candidate;
  }
  if (std::string installed = InstalledHelpFile(programFolder); FileExists(installed)) return installed;
  return {};
}

void ShowHelp(const std::string& programFolder, InformationBox& box, UrlOpener& opener, QWidget* parent) {
  const std::string page = FindHelpFile(programFolder);
  if (page.empty()) {
    box.ShowInformation(parent, text::kHelpNotFound);
    return;
  }
  // The path holds the file system's bytes; decode them the way Qt decodes file names. A
  // browser, explicitly: the desktop's handler for .htm files need not be one.
  const QString path = QFile::decodeName(QByteArray::fromStdString(page));
  if (!opener.OpenInBrowser(QUrl::fromLocalFile(path))) box.ShowInformation(parent, text::NoBrowserMessage(path));
}

}  // namespace quorvex
