// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/list_saver.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "extraction/list_export.h"
#include "main_window/window_services.h"
#include "main_window/window_texts.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace quorvex {

namespace {
// The second file type of the dialog; the first is the list itself, as text or CSV.
constexpr int kSourcesFileType = 1;
}  // namespace

void SaveListThroughDialog(QWidget& parent, Dialogs& dialogs, const Clock& clock, const AddressList& list,
                           const std::function<bool()>& csvMode) {
  const std::string programFolder = ProgramFolder();
  const std::string folder = ListProposalFolder(
      programFolder, ::access(programFolder.c_str(), W_OK) == 0, QFile::encodeName(QDir::homePath()).toStdString());
  const std::string proposed = ProposedListFileName(folder, clock.Now(), csvMode());
  const Dialogs::SaveChoice chosen =
      dialogs.AskSaveFileName(&parent, window_text::kSaveTitle, QFile::decodeName(proposed.c_str()),
                              {window_text::kSaveFilter, window_text::kSaveSourcesFilter});
  if (chosen.path.isEmpty()) return;

  int errorNumber = 0;
  try {
    const std::string content = chosen.fileType == kSourcesFileType ? BuildSourcesCsvContent(list)
                                                                     : BuildListFileContent(list, csvMode());
    WriteWholeFile(QFile::encodeName(chosen.path).toStdString(), content);
    return;
  } catch (const FileWriteError& error) {
    errorNumber = error.ErrorNumber();
  } catch (const std::bad_alloc&) {
    errorNumber = ENOMEM;
  }
  dialogs.ShowStop(&parent, window_text::SaveFailedMessage(
                                chosen.path, QString::fromUtf8(DescribeErrorNumber(errorNumber).c_str())));
}

}  // namespace quorvex
