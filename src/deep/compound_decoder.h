// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Compound files (OLE2: Outlook messages, Word, Excel and PowerPoint before 2007, and
// whatever else has that signature) through libgsf, stream by stream.
//
// A compound file stores its streams in sectors of 64 and 512 bytes, scattered and mixed with
// the directory and allocation tables; read as it stands, a string is cut at a seam or glued
// to the bytes of another sector, and a tail like "kka.zitting@gmail.com" looks like an
// address of its own. So each stream is reassembled first and read on its own:
//   - an Outlook message's string properties (__substg1.0_xxxx001F as UTF-16, ...001E as
//     8-bit), its recipients and its compressed RTF body; an attachment's file goes on to the
//     decoder its bytes call for, as member "Anhang: <name>", and an embedded message too;
//   - an Excel workbook's strings (workbook_text.h);
//   - any other stream as a member of its own, by its first bytes (a Word or PowerPoint text
//     stream as plain text with its UTF-16 runs).
#include "deep/block_source.h"
#include "deep/decode_context.h"

namespace quorvex::deep {

// The file's bytes are held in memory up to kHeldBytesLimit (the streams need random access).
// What libgsf cannot open is reported as broken and its bytes go on as plain text. The
// streams lie at `level`.
void DecodeCompound(DecodeContext& context, BlockSource& source, unsigned level);

}  // namespace quorvex::deep
