// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The decoder module's one entry (decoder_module.h).
#include <type_traits>

#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/decoder_module.h"
#include "deep/deep_search.h"
#include "deep/member_decoder.h"

extern "C" __attribute__((visibility("default"))) int quorvex_deep_decode_v1(
    quorvex::deep::Format format, quorvex::deep::ByteSource& source, quorvex::deep::TextSink& sink,
    const quorvex::deep::Limits& limits) {
  using namespace quorvex::deep;
  // A plain file's bytes are all the reader needs; they are not even read here.
  if (format == Format::Plain) return 0;
  DecodeContext context(sink, limits);
  ByteSourceBlocks blocks(source, context);
  PeekedSource peeked(blocks);
  DecodeAs(context, format, peeked, 0, true);
  return context.ReadError();
}

// The loader calls the entry through this type.
static_assert(std::is_same_v<decltype(&quorvex_deep_decode_v1), quorvex::deep::DecoderEntry>);
