// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The searches that run over every byte of every file under deep search, sixteen bytes at a
// time: they must cost little next to the scan itself, also in texts where "Tom & Jerry" and
// "100% " stand on every line and would stop a search for '&' or '%' alone every few bytes.
#include <cstddef>
#include <string_view>

namespace quorvex::deep {

// The first place at or after from where a reference may begin: "&#", "&" and a letter, "%"
// and a hex digit, or a '&' or '%' as the text's last byte. npos when there is none.
std::size_t FindReferenceStart(std::string_view text, std::size_t from);

// The first "@" at or after from that a zero byte follows. npos when there is none.
std::size_t FindAtBeforeZero(std::string_view text, std::size_t from);

// The first place where either of the two above is found: where plain bytes need more than
// being passed on. One pass, 32 bytes at a time where the processor can.
std::size_t FindPlainWork(std::string_view text);

}  // namespace quorvex::deep
