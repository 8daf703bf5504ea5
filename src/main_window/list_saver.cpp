// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/list_saver.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "extraction/list_export.h"
#include "extraction/list_writer.h"
#include "main_window/window_services.h"
#include "main_window/window_texts.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace quorvex {

namespace {

// The save dialog's file types: the formats that name one, in the table's order. The first is
// the list itself, as text or as CSV for an address book, which the check box decides.
std::vector<ListFormat> DialogFormats() {
  std::vector<ListFormat> formats;
  for (const FormatInfo& format : ListFormats()) {
    if (!format.dialogFilter.empty()) formats.push_back(format.id);
  }
  return formats;
}

ListFormat ChosenFormat(const std::vector<ListFormat>& formats, int fileType, bool csvMode) {
  const ListFormat format = fileType >= 0 && static_cast<std::size_t>(fileType) < formats.size()
                                ? formats[static_cast<std::size_t>(fileType)]
                                : formats.front();
  return format == ListFormat::Text && csvMode ? ListFormat::Csv : format;
}

}  // namespace

void SaveListThroughDialog(QWidget& parent, Dialogs& dialogs, const Clock& clock, const AddressList& list,
                           const std::function<bool()>& csvMode) {
  const std::string programFolder = ProgramFolder();
  const std::string folder = ListProposalFolder(
      programFolder, ::access(programFolder.c_str(), W_OK) == 0, QFile::encodeName(QDir::homePath()).toStdString());
  const std::string proposed = ProposedListFileName(folder, clock.Now(), csvMode());
  const std::vector<ListFormat> formats = DialogFormats();
  QStringList fileTypes;
  for (const ListFormat format : formats) fileTypes.push_back(QString::fromUtf8(FormatOf(format).dialogFilter));
  const Dialogs::SaveChoice chosen =
      dialogs.AskSaveFileName(&parent, window_text::kSaveTitle, QFile::decodeName(proposed.c_str()), fileTypes);
  if (chosen.path.isEmpty()) return;

  int errorNumber = 0;
  try {
    const std::string content =
        ListContent(list, ChosenFormat(formats, chosen.fileType, csvMode()), Destination::File);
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
