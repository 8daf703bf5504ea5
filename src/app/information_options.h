// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `quorvex --version` and `quorvex --help` answer on standard output and end, before any
// window or display is needed; every other argument names a file or folder to take in.
#include <span>

namespace quorvex {

enum class InformationAsked { None, Version, Help };

// Looks at the arguments before a "--" (the program's name left out); the first of -V,
// --version, -h and --help counts.
InformationAsked AskedForInformation(std::span<const char* const> arguments);

// Prints the answer; the program's status.
int AnswerInformation(InformationAsked asked);

}  // namespace quorvex
