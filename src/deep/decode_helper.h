// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The decoding helper as the program sees it. quorvex-decode lies in the folder deep/ beside
// the programs (in the build tree, and in the program folder once installed); a run without
// deep search never starts it, so it maps none of the decoders' fifty-odd libraries.
#include <cstdint>
#include <string>

#include "deep/guard_protocol.h"

namespace quorvex::deep {

inline constexpr char kHelperName[] = "quorvex-decode";

// Starts a helper ahead of the first file and returns at once: empty when it was started (it
// loads its libraries and prepares its decoders while the program scans, then waits for the
// first file), otherwise what failed, in the system's words. One that starts but never gets
// ready is found out by the first file that needs it: a fresh one is tried, and without one
// that file gets DecodersMissing.
std::string StartHelper(std::uint64_t memoryBytes);

// Tests only: from now on, every file whose bytes begin with marker makes its helper play the
// fault (guard::Fault::None ends that).
void SetHelperFaultForTests(guard::Fault fault, std::string marker);

}  // namespace quorvex::deep
