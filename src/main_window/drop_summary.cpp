// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/drop_summary.h"

#include <QLocale>

#include "main_window/window_texts.h"

namespace quorvex {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "12.345": the count the German way, whatever the system's language.
QString Count(std::size_t count) { return QLocale(QLocale::German).toString(static_cast<qulonglong>(count)); }

}  // namespace

void DropSummary::Clear() {
  unreadableFolders_ = unreadableEntries_ = passedOver_ = notices_ = packed_ = unlisted_ = 0;
  listed_.clear();
  blocked_ = BlockedTally();
}

void DropSummary::Note(const IntakeEvent& event) {
  std::visit(Overloaded{
                 [this](const WalkProblemEvent& walk) {
                   if (walk.problem.kind == WalkProblemKind::FolderUnlistable) {
                     ++unreadableFolders_;
                   } else {
                     ++unreadableEntries_;
                   }
                   List(window_text::UnreadableLine(FromUtf8(walk.problem.path)));
                 },
                 [this](const WalkedEvent& walked) { passedOver_ += walked.passedOver; },
                 [this](const PackedEvent& packed) {
                   ++packed_;
                   List(window_text::PackedLine(FromUtf8(packed.path)));
                 },
                 [this](const BlockedEvent& blocked) { blocked_.Note(blocked.addresses); },
                 [](const StatusEvent&) {},
                 [](const RefusedEvent&) {},
                 [](const FoundEvent&) {},
                 [](const NoticeEvent&) {},
             },
             event);
}

void DropSummary::NoteNotice(const std::string& text) {
  ++notices_;
  List(FromUtf8(text));
}

void DropSummary::List(QString line) {
  if (static_cast<std::size_t>(listed_.size()) < window_text::kNoticesListed) {
    listed_ << std::move(line);
  } else {
    ++unlisted_;
  }
}

QString DropSummary::StatusText(bool stopped) const {
  QStringList parts;
  const auto add = [&parts](std::size_t count, QString (*text)(const QString&, bool)) {
    if (count > 0) parts << text(Count(count), count == 1);
  };
  add(unreadableFolders_, window_text::UnreadableFoldersText);
  add(unreadableEntries_, window_text::UnreadableEntriesText);
  add(passedOver_, window_text::PassedOverText);
  add(notices_, window_text::NoticesText);
  add(packed_, window_text::PackedFilesText);
  add(blocked_.Count(), window_text::BlockedText);
  QString status = stopped ? window_text::kStatusStopped : FromUtf8(text::kStatusDone);
  if (!parts.isEmpty()) status += QLatin1Char(' ') + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
  return status;
}

QString DropSummary::ToolTip(bool stopped) const {
  if (unreadableFolders_ + unreadableEntries_ + passedOver_ + notices_ + packed_ == 0) return {};
  QStringList lines{StatusText(stopped)};
  lines << listed_;
  if (unlisted_ > 0) lines << window_text::MoreNoticesText(unlisted_);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace quorvex
