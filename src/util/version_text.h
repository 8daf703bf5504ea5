// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
#include <string>

namespace quorvex {

enum class VersionForm { Full, ShortInBrackets };

// The program's own version (from the build): Full "1.8.8", ShortInBrackets " (V1.8)".
std::string VersionText(VersionForm form);

// The same for given numbers. From revision 100 on, ShortInBrackets carries a revision
// letter: code 96 + revision / 100 rounded half to even (100..149 a, 150..250 b, ...).
std::string VersionText(VersionForm form, int major, int minor, int revision);

}  // namespace quorvex
