// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/message_box_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <utility>

#include "main_window/german_file_columns.h"
#include "main_window/window_texts.h"

namespace quorvex {

namespace {

// Wide enough for the file list's four columns to show names, sizes, types and dates uncut.
constexpr QSize kSaveDialogSize(720, 440);

// That size, or less on a small screen (or a big scale), so the buttons stay on the screen.
QSize SaveDialogSize(const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) return kSaveDialogSize;
  return kSaveDialogSize.boundedTo(screen->availableGeometry().size() * 0.9);
}

// Qt sizes the detailed file list's columns for short English texts; the German ones ("Einfaches
// Textdokument") would be cut. The name takes what the others leave.
void FitFileColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>();
  if (!list) return;
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// escapeButton: what Escape and the close box mean; NoButton leaves it to Qt.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 QMessageBox::StandardButton escapeButton = QMessageBox::NoButton) {
  QMessageBox box(icon, window_text::kTitle, WithLineFeeds(text), buttons, parent);
  // Named by us, not only by Qt's German catalogue: a desktop's platform theme (KDE's, for one)
  // names the standard buttons itself, in the system's language.
  for (const auto& [button, caption] : {std::pair{QMessageBox::Yes, window_text::kButtonYes},
                                        std::pair{QMessageBox::No, window_text::kButtonNo},
                                        std::pair{QMessageBox::Cancel, window_text::kButtonCancel},
                                        std::pair{QMessageBox::Ok, window_text::kButtonOk}}) {
    if (QAbstractButton* shown = box.button(button)) shown->setText(caption);
  }
  box.setDefaultButton(defaultButton);
  if (escapeButton != QMessageBox::NoButton) box.setEscapeButton(escapeButton);
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString WithLineFeeds(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QString DialogNameFilter(const QString& shownFilter) {
  if (shownFilter.endsWith(QStringLiteral("(*.*)"))) return shownFilter + QStringLiteral(" (*)");
  return shownFilter;
}

int ChosenFileType(const QStringList& nameFilters, const QString& selected) {
  for (qsizetype i = 0; i < nameFilters.size(); ++i) {
    const QString& filter = nameFilters[i];
    if (selected == filter) return static_cast<int>(i);
    // Without its last bracket: "CSV mit Fundstellen (*.csv)" is shown as "CSV mit Fundstellen".
    const qsizetype bracket = filter.lastIndexOf(QStringLiteral(" ("));
    if (bracket > 0 && filter.endsWith(QLatin1Char(')')) && selected == filter.left(bracket)) return static_cast<int>(i);
  }
  return 0;
}

void MessageBoxDialogs::ShowInformation(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxDialogs::ShowStop(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxDialogs::AskYesNo(QWidget* parent, const QString& text) {
  return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

// Escape and the close box mean "close this box", never "end the program": they answer No,
// which passes over the one file; only the button Cancel itself ends the program.
Dialogs::Answer MessageBoxDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
  switch (Show(parent, QMessageBox::Critical, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
               QMessageBox::Yes, QMessageBox::No)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return Answer::No;
  }
}

Dialogs::SaveChoice MessageBoxDialogs::AskSaveFileName(QWidget* parent, const QString& title,
                                                        const QString& proposedPath, const QStringList& fileTypes) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Replacing an existing file asks nothing, no extension is added, and the filter shows its
  // text without the pattern that makes it match everything. Qt's own dialog, not the desktop's:
  // the desktop's speaks the system's language, Qt's speaks German like the rest of the window.
  dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails |
                    QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new GermanFileColumns(&dialog));
  // Qt's dialog names its other buttons itself, but this one as a standard button, which a
  // desktop's platform theme may name in the system's language.
  dialog.setLabelText(QFileDialog::Reject, window_text::kButtonCancel);
  dialog.resize(SaveDialogSize(parent));
  FitFileColumns(dialog);
  dialog.setDefaultSuffix(QString());
  QStringList nameFilters;
  for (const QString& fileType : fileTypes) nameFilters << DialogNameFilter(fileType);
  dialog.setNameFilters(nameFilters);
  if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.first());
  const QFileInfo proposed(proposedPath);
  dialog.setDirectory(proposed.absolutePath());
  dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return SaveChoice{chosen.first(), ChosenFileType(nameFilters, dialog.selectedNameFilter())};
}

// Qt's own dialog in German, as for saving; hidden files are shown, since a dropped one is
// taken in too.
QStringList MessageBoxDialogs::AskOpenPaths(QWidget* parent, OpenKind kind) {
  const bool folder = kind == OpenKind::Folder;
  const bool blockList = kind == OpenKind::BlockList;
  QFileDialog dialog(parent, folder      ? window_text::kAddFolderTitle
                             : blockList ? window_text::kLoadBlockListTitle
                                         : window_text::kAddFilesTitle);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(folder ? QFileDialog::Directory : blockList ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
  dialog.setOptions(folder ? QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly
                           : QFileDialog::DontUseNativeDialog);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  dialog.setProxyModel(new GermanFileColumns(&dialog));
  dialog.setLabelText(QFileDialog::Accept, blockList ? window_text::kLoadButton : window_text::kAddButton);
  dialog.setLabelText(QFileDialog::Reject, window_text::kButtonCancel);
  // A block list may be kept under any name: its content tells its kind.
  if (!folder) dialog.setNameFilter(DialogNameFilter(window_text::kSaveFilter));
  dialog.resize(SaveDialogSize(parent));
  FitFileColumns(dialog);
  dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
  if (dialog.exec() != QDialog::Accepted) return {};
  lastFolder_ = dialog.directory().absolutePath();
  return dialog.selectedFiles();
}

}  // namespace quorvex
