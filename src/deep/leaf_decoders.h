// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The decoders at the end of the road, which turn a stream into texts for the sink (at the
// context's current chain) and open nothing further.
#include <string_view>

#include "deep/block_source.h"
#include "deep/decode_context.h"

namespace quorvex::deep {

// A plain stream as one text with its references decoded (reference_decoder.h), and the UTF-16LE runs found in
// it as texts of their own after it.
void DecodePlainText(DecodeContext& context, BlockSource& source);

// A UTF-16 text transcribed to one byte per character, its byte order taken from its head.
void DecodeUtf16Text(DecodeContext& context, PeekedSource& source);

// An XML part of an office document: its text with the markup taken out, then the attribute
// values that may hold an address, as a text of their own.
void DecodeOfficeXml(DecodeContext& context, BlockSource& source);

// A text already in memory (a mail's header block, a PDF page), references decoded.
void WriteText(DecodeContext& context, std::string_view text);

}  // namespace quorvex::deep
