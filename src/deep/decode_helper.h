// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The decoding helper as the program sees it. quorvex-decode lies in the folder deep/ beside
// the programs (in the build tree, and in the program folder once installed); a run without
// deep search never starts it, so it maps none of the decoders' fifty-odd libraries.
#include <string>

#include "deep/guard_protocol.h"

namespace quorvex::deep {

inline constexpr char kHelperName[] = "quorvex-decode";

// Tests only: from now on, every file whose bytes begin with marker makes its helper play the
// fault (guard::Fault::None ends that).
void SetHelperFaultForTests(guard::Fault fault, std::string marker);

}  // namespace quorvex::deep
