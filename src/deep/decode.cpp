// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/decode_here.h"
#include "deep/deep_search.h"
#include "deep/member_decoder.h"

namespace quorvex::deep {

int DecodeHere(Format format, ByteSource& source, TextSink& sink, const Limits& limits) {
  // A plain file's bytes are all the reader needs; they are not even read here.
  if (format == Format::Plain) return 0;
  DecodeContext context(sink, limits);
  ByteSourceBlocks blocks(source, context);
  PeekedSource peeked(blocks);
  DecodeAs(context, format, peeked, 0, true);
  return context.ReadError();
}

}  // namespace quorvex::deep
