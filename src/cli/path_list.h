// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Paths handed over as a list, as "find -print0" or "find" write them.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::cli {

// NUL-separated when the text holds a NUL at all, else one path per line (LF). Empty entries
// are dropped; everything else is taken byte for byte, so names with spaces or a CR survive.
void SplitPathList(std::string_view text, std::vector<std::string>& paths);

// Reads the list from the file, or standard input for "-", and appends its paths. On failure
// returns false and sets errorNumber.
bool ReadPathList(const std::string& source, std::vector<std::string>& paths, int& errorNumber);

}  // namespace quorvex::cli
