// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A name as it may safely stand inside a message line. File names may hold any byte but "/"
// and NUL: a carriage return in a name would return the terminal's cursor and let the rest of
// the name overwrite the message, an escape character would start a terminal command. Such
// bytes are shown as escapes instead, and so is the backslash itself, so the escaped text can
// always be turned back into the exact bytes of the name.
#include <string>
#include <string_view>

namespace quorvex {

// Valid UTF-8 stands as it is, except for control characters. Escaped are: tab, line feed and
// carriage return as \t, \n, \r; every other byte below 0x20, 0x7f, the two bytes of a C1
// control character (U+0080 to U+009F) and every byte that is not part of valid UTF-8 as \xNN
// (two lower-case hex digits); a backslash as \\.
std::string VisibleBytes(std::string_view bytes);

}  // namespace quorvex
