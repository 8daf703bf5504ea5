// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "app/information_options.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/app_texts.h"
#include "util/version_text.h"

namespace quorvex {

InformationAsked AskedForInformation(std::span<const char* const> arguments) {
  for (const char* argument : arguments) {
    const std::string_view text(argument);
    if (text == "--") break;
    if (text == "-V" || text == "--version") return InformationAsked::Version;
    if (text == "-h" || text == "--help") return InformationAsked::Help;
  }
  return InformationAsked::None;
}

int AnswerInformation(InformationAsked asked) {
  const std::string text = asked == InformationAsked::Version
                               ? "quorvex " + VersionText(VersionForm::Full) + "\n"
                               : std::string(app_text::kHelp);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

}  // namespace quorvex
