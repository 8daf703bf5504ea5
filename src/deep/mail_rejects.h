// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a mail part's decoding passes over, scanned as it stands, so that deep search never
// finds less in a mail than a scan of its raw bytes: a part declared base64 but written as
// plain text (the base64 decoder skips every byte it does not know, and with it every
// address), and the lines around a uuencoded block, which uudecoding drops.
#include "deep/block_source.h"
#include "deep/decode_context.h"

namespace quorvex::deep {

// The raw bytes of a part sent in base64, as one plain text, when they hold a byte that is
// not base64 (nor a line break or blank); nothing, and no text, when they are all base64,
// which never holds an "@".
void ScanWhatBase64Skips(DecodeContext& context, BlockSource& raw);

// The raw bytes of a part sent uuencoded, as one plain text, without the lines from "begin "
// to "end" (whose characters could make up an address by chance).
void ScanAroundUuencode(DecodeContext& context, BlockSource& raw);

}  // namespace quorvex::deep
