// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// PDF through poppler: the text of every page, one text per page, then the targets of its
// links, the values of its form fields and the notes of its annotations as one more text.
#include "deep/block_source.h"
#include "deep/decode_context.h"

namespace quorvex::deep {

// The PDF's bytes are held in memory (poppler needs random access), up to kHeldBytesLimit.
// withRawBytes: the bytes themselves go on as a text first (a PDF inside a container, whose
// raw bytes the reader does not scan: uncompressed streams, link targets, metadata).
void DecodePdf(DecodeContext& context, BlockSource& source, bool withRawBytes);

}  // namespace quorvex::deep
