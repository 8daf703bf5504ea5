// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/diagnostics.h"

#include <string>

#include "cli/cli_texts.h"
#include "cli/message_line.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/visible_bytes.h"
#include "util/write_fully.h"

namespace quorvex::cli {

void Diagnostics::Problem(std::string_view text) {
  hadProblems_ = true;
  Write(text);
}

void Diagnostics::StopMessage(const std::string& text) { Problem(WithVisibleStopPath(text)); }

void Diagnostics::ReadFailureSkipped(const std::string& path, const std::string& question, int errorNumber) {
  Problem(FormatMessageText(cli_text::kReadFailureSkippedTemplate,
                            {ReadFailureStatement(path, question), DescribeErrorNumber(errorNumber)}));
}

void Diagnostics::WalkProblem(const quorvex::WalkProblem& problem) {
  const std::string path = VisibleBytes(problem.path);
  const std::string reason = DescribeErrorNumber(problem.errorNumber);
  switch (problem.kind) {
    case WalkProblemKind::EntryUnreadable:
      Problem(FormatMessageText(cli_text::kEntryUnreadableTemplate, {path, reason}));
      break;
    case WalkProblemKind::FolderUnlistable:
      Problem(FormatMessageText(cli_text::kFolderUnlistableTemplate, {path, reason}));
      break;
    case WalkProblemKind::PathTooLong:
      Problem(FormatMessageText(cli_text::kPathTooLongTemplate, {path}));
      break;
  }
}

// One write per message, so messages of two programs sharing the terminal do not interleave
// within a line. A failing standard error has nowhere left to complain to.
void Diagnostics::Write(std::string_view text) const {
  int ignored = 0;
  WriteFully(fd_, MessageLine(text), ignored);
}

}  // namespace quorvex::cli
