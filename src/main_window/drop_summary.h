// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a drop passed over, counted for its end: folders and entries that could not be read,
// entries passed over for their names, deep search's notices, and, with deep search off, the
// files it would have decoded, and the addresses the block list kept out. Panel 2 says how many
// of each; its tooltip names the things passed over.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

#include "extraction/block_list.h"
#include "extraction/intake_host.h"

namespace quorvex {

class DropSummary {
 public:
  // A new drop begins.
  void Clear();
  // A WalkProblem, Walked, Packed or Blocked event; others are not counted.
  void Note(const IntakeEvent& event);
  // A notice of deep search, as a whole sentence.
  void NoteNotice(const std::string& text);

  // "Fertig." or "Abgebrochen.", with the counts of what was passed over.
  QString StatusText(bool stopped) const;
  // That text and a line for each thing passed over (as many as fit); empty when nothing was.
  QString ToolTip(bool stopped) const;

 private:
  void List(QString line);

  std::size_t unreadableFolders_ = 0;
  std::size_t unreadableEntries_ = 0;
  std::size_t passedOver_ = 0;
  std::size_t notices_ = 0;
  std::size_t packed_ = 0;
  BlockedTally blocked_;  // the distinct addresses the block list kept out
  QStringList listed_;       // the first lines for the tooltip
  std::size_t unlisted_ = 0;  // lines left out of it
};

}  // namespace quorvex
