// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What "-o" must never do: replace a file that the same run reads (the list would take the
// place of the mailbox it came from), or break a hard link, which would leave the file's other
// names with the old content while this one got the list. Writing through the link instead
// would change the other names' content without their owners asking (a backup made of hard
// links, say), so such a file is refused as well. Both are checked before anything is read.
#include <string>
#include <vector>

namespace quorvex::cli {

// The German reason to refuse target as -o for these inputs, or the empty text. Only a
// regular file that exists already can be at stake. walkHidden: folder walks take names
// beginning with "." (--hidden).
std::string OutputRefusal(const std::string& target, const std::vector<std::string>& inputs, bool walkHidden);

}  // namespace quorvex::cli
