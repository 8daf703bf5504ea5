// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// From a stream of bytes to its texts: the format is sniffed from the head and the stream
// handed to the decoder for it. Containers call back into DecodeMember for each member, so
// any format can lie inside any container, down to Limits::depth.
#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/deep_search.h"

namespace quorvex::deep {

// A stream inside a container at nesting level `level` (the top-level file's members lie at
// level 1). Its raw bytes are scanned by nobody else, so a plain member becomes a text.
void DecodeMember(DecodeContext& context, BlockSource& source, unsigned level);

// A stream of known format. rawBytesScanned: the reader scans the stream's raw bytes itself
// (the top-level file), so a plain stream gives no text and a PDF only its pages.
void DecodeAs(DecodeContext& context, Format format, PeekedSource& source, unsigned level, bool rawBytesScanned);

}  // namespace quorvex::deep
