// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The file of the block list the user loaded last, remembered beside deep search.
#include <QString>

namespace quorvex {

class SettingsStore;

inline const QString kBlockListKey = QStringLiteral("Sperrliste");

// The path as stored; empty when none is.
QString FetchBlockList(const SettingsStore& store);

// Stores the path; an empty one forgets it. A store that cannot be written is passed over: the
// block list then holds for this run only.
void StoreBlockList(SettingsStore& store, const QString& path);

}  // namespace quorvex
