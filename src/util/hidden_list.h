// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The desktop's list of hidden names: a ".hidden" file in a folder names, one per line, the
// entries of that folder that file managers do not show.
#include <string_view>

namespace quorvex {

// True when the ".hidden" file of the folder lists the name. A missing or unreadable list
// hides nothing. The parsed list of the last folder asked about is kept per thread and
// re-read only when the ".hidden" file changes, since a scan asks once for every file.
bool IsListedAsHidden(std::string_view folder, std::string_view name) noexcept;

// The folder part of a path, for IsListedAsHidden: "a/b" gives "a", "/b" gives "/", and a
// bare name gives ".".
std::string_view FolderPart(std::string_view path) noexcept;

}  // namespace quorvex
