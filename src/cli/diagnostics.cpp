// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/diagnostics.h"

#include <string>

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/write_fully.h"

namespace quorvex::cli {

void Diagnostics::Problem(std::string_view text) {
  hadProblems_ = true;
  Write(text);
}

void Diagnostics::WalkProblem(const quorvex::WalkProblem& problem) {
  const std::string reason = DescribeErrorNumber(problem.errorNumber);
  switch (problem.kind) {
    case WalkProblemKind::EntryUnreadable:
      Problem(FormatMessageText(cli_text::kEntryUnreadableTemplate, {problem.path, reason}));
      break;
    case WalkProblemKind::FolderUnlistable:
      Problem(FormatMessageText(cli_text::kFolderUnlistableTemplate, {problem.path, reason}));
      break;
    case WalkProblemKind::PathTooLong:
      Problem(FormatMessageText(cli_text::kPathTooLongTemplate, {problem.path}));
      break;
  }
}

// One write per message, so messages of two programs sharing the terminal do not interleave
// within a line. A failing standard error has nowhere left to complain to.
void Diagnostics::Write(std::string_view text) const {
  std::string line(cli_text::kProgramName);
  line += ": ";
  for (const char c : text) line.push_back(c == '\r' ? '\n' : c);
  line.push_back('\n');
  int ignored = 0;
  WriteFully(fd_, line, ignored);
}

}  // namespace quorvex::cli
