// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The block list as the window loads it, from the file its dialog chose or the settings
// remembered: the list, or the message to show instead.
#include <QString>
#include <memory>

#include "extraction/block_list.h"

namespace quorvex {

struct LoadedBlockList {
  std::shared_ptr<const BlockList> list;  // null when the file cannot be used
  QString problem;                        // then: what to tell the user
  bool missing = false;                   // then: whether there is no file at all
};

LoadedBlockList LoadBlockListFile(const QString& path);

// Panel 2 once it is loaded: "Sperrliste 'kunden.csv' geladen: 1.234 Adressen, 2 Domains."
QString BlockListLoadedStatus(const QString& path, const BlockList& list);

}  // namespace quorvex
