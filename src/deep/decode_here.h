// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The decoders on GMime, libarchive and Poppler, run in the calling process: by the decoding
// helper (quorvex-decode) for the program, and by the fuzzers and the tests that drive a
// decoder directly. The programs themselves never call it; they decode through Decode, which
// hands the file to a helper.
#include "deep/deep_search.h"

namespace quorvex::deep {

// The contract of Decode (deep_search.h), without a helper: a decoder's crash is the caller's.
int DecodeHere(Format format, ByteSource& source, TextSink& sink, const Limits& limits);

}  // namespace quorvex::deep
