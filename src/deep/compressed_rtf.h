// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The body of an Outlook message as compressed RTF (the "LZFu" format, or "MELA" stored as
// it is). Its compressed bytes mix a flag byte into every eight tokens and back references
// into the text, so scanned as they stand they cut and glue addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::deep {

// The RTF text; nothing when the header is not one of the two formats. Output stops at the
// size the header names or at maxBytes, whichever is smaller; a stream cut short gives what
// came before its end.
std::optional<std::string> DecompressRtf(std::string_view stream, std::uint64_t maxBytes);

}  // namespace quorvex::deep
