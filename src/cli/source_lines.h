// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// An address with where it was first found, as one line of the command's output.
#include <string>
#include <string_view>

namespace quorvex::cli {

// "kunde@firma.de<TAB>Post/brief.eml", and "<TAB>member chain" when the address was found
// inside a container. Path and chain are written as VisibleBytes shows them (tab, line breaks,
// control bytes and bytes that are not UTF-8 escaped, a backslash doubled), so a line is
// always one line of three fields at most, and the escapes give back the exact bytes.
// SourceTail is what follows the address.
std::string SourceTail(std::string_view path, std::string_view member);

// {"address":"kunde@firma.de","path":"Post/brief.eml"}, with "member" added when there is one.
// Strings are escaped as JSON asks (quote, backslash, control characters as \uXXXX or their
// short forms). A byte that is not part of valid UTF-8 is written as \udcXX, XX its value
// (the surrogate escape that Python's "surrogateescape" also uses), which no valid name can
// produce, so the exact bytes can be had back.
// A line is JsonHead, {"address":"kunde@firma.de", and JsonTail, ,"path":"Post/brief.eml"}.
std::string JsonHead(std::string_view address);
std::string JsonTail(std::string_view path, std::string_view member);

}  // namespace quorvex::cli
