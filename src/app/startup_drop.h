// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `quorvex PATH...`: the files and folders named at start are taken in as one drop, in the given
// order, as if a file manager had dropped them on the list. A file manager hands on full paths,
// so a relative one is made absolute against the current folder; a path that cannot be taken
// in then gets the same message as a dropped one.
#include <optional>
#include <span>
#include <string>

#include "main_window/dropped_data.h"

namespace quorvex {

// arguments: the paths, file-system bytes as given (the program's name and Qt's own options
// already taken out). currentFolder: absolute, or empty when it cannot be told (relative
// paths then stay as given). A first "--" is left out. No paths, no drop.
std::optional<DroppedData> StartupDrop(std::span<const char* const> arguments, const std::string& currentFolder);

// The process's current folder as the system names it; empty when it cannot be told (it was
// removed, or is out of reach).
std::string CurrentFolder();

}  // namespace quorvex
