// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Archives, compressed streams and office packages through libarchive, member by member.
#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/deep_search.h"

namespace quorvex::deep {

// format: Archive, Compressed, OfficeOpenXml or OpenDocument. The members lie at `level`.
// A compressed stream has one member without a name of its own: its text belongs to the
// stream's place in the chain.
void DecodeArchive(DecodeContext& context, PeekedSource& source, Format format, unsigned level);

}  // namespace quorvex::deep
