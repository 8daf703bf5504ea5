// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The decoders that need GMime, libarchive and Poppler are a module of their own, loaded the
// first time a file is decoded. Linked into the programs, the fifty-odd libraries they bring
// were mapped and relocated at every start: ten milliseconds and nine megabytes for each run,
// with or without deep search. The module lies in the folder deep/ beside the programs (in the
// build tree, and in the program folder once installed) and exports exactly one function, the
// entry below.
#include <string>

#include "deep/deep_search.h"

namespace quorvex::deep {

inline constexpr char kDecoderModuleName[] = "libquorvex-deep.so";
// Named with a number: a module of another build with other types behind these references
// is not found instead of called.
inline constexpr char kDecoderEntryName[] = "quorvex_deep_decode_v1";
using DecoderEntry = int (*)(Format format, ByteSource& source, TextSink& sink, const Limits& limits);

// Loads the module, once per process, on any thread. Empty when the decoders are there,
// otherwise what failed, in the system's words.
const std::string& LoadDecoders();

}  // namespace quorvex::deep
