// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The texts made from the option table (option_table.h) when the program is built: the help,
// the manual page with its option list, and the completions for bash, zsh and fish.
#include <string>
#include <string_view>

namespace quorvex::cli {

std::string HelpText();
// The page's source with "@OPTIONS@" replaced by an entry for every option and
// "@PROJECT_VERSION@" by the version.
std::string ManualPage(std::string_view pageTemplate, std::string_view version);
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

}  // namespace quorvex::cli
