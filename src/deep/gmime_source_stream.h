// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// GMime reads its input through a GMimeStream; this one pulls from a BlockSource, so a mail
// inside an archive is parsed as it is unpacked. It cannot seek: GMime then keeps each part's
// bytes in memory, which is why a stream can be told to end early (an endless message).
#include <gmime/gmime.h>

#include <cstdint>

#include "deep/block_source.h"

namespace quorvex::deep {

// GMime and its GLib types set up once for the process; safe from any thread.
void InitGmimeOnce();

// A new stream (one reference, for g_object_unref) reading source, which must outlive it.
GMimeStream* NewSourceStream(BlockSource& source);
// From here on the stream gives at most `bytes` more before it reports its end.
void AllowMore(GMimeStream* stream, std::uint64_t bytes);
// Whether the stream ended because the allowance ran out, not because the source did.
bool AllowanceSpent(GMimeStream* stream);

}  // namespace quorvex::deep
