// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Path helpers. The platform's separator is "/"; the names keep the ones the rest of the
// program uses.
#include <string>
#include <string_view>

namespace quorvex {

inline constexpr char kPathSeparator = '/';

// The path with a separator appended unless it already ends in one ("" gives "/").
std::string WithTrailingBackslash(std::string_view path);

// The folder that holds the running program, ending in a separator.
std::string ProgramFolder();

// The first text when flag is set, else the second.
std::string ChooseText(std::string_view ifTrue, bool flag, std::string_view ifFalse);

// The part of a path after its last separator; the whole path if it holds none.
std::string_view FileNamePart(std::string_view path);

}  // namespace quorvex
