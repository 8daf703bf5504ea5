// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/diagnostics.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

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

void Diagnostics::Skip(std::string_view text) {
  hadProblems_ = true;
  ++skipped_;
  if (!quiet_) Write(text);
}

void Diagnostics::StopMessage(const std::string& text) {
  const std::optional<std::string> path = UnreadablePathOf(text);
  if (!path) {
    Skip(WithVisibleStopPath(text));
    return;
  }
  // The window says only that the path cannot be reached; on the command line the reason
  // tells a typo from a permission.
  struct stat info {};
  const int errorNumber = ::stat(path->c_str(), &info) == 0 ? 0 : errno;
  std::string_view reason;
  std::string described;
  if (errorNumber == ENOENT || errorNumber == ENOTDIR || path->empty()) {
    reason = cli_text::kReasonNotFound;
  } else if (errorNumber == EACCES || errorNumber == EPERM) {
    reason = cli_text::kReasonDenied;
  } else if (errorNumber != 0) {
    described = DescribeErrorNumber(errorNumber);
    reason = described;
  }
  const std::string visible = WithVisibleStopPath(text);
  Skip(reason.empty() ? visible : FormatMessageText(cli_text::kRefusedReasonTemplate, {visible, reason}));
}

void Diagnostics::ReadFailureSkipped(const std::string& path, int errorNumber) {
  // Not the window's guess that another program holds the file open: the reason is known.
  Skip(FormatMessageText(cli_text::kReadFailureSkippedTemplate, {VisibleBytes(path), DescribeErrorNumber(errorNumber)}));
}

void Diagnostics::WalkProblem(const quorvex::WalkProblem& problem) {
  const std::string path = VisibleBytes(problem.path);
  const std::string reason = DescribeErrorNumber(problem.errorNumber);
  switch (problem.kind) {
    case WalkProblemKind::EntryUnreadable:
      Skip(FormatMessageText(cli_text::kEntryUnreadableTemplate, {path, reason}));
      break;
    case WalkProblemKind::FolderUnlistable:
      Skip(FormatMessageText(cli_text::kFolderUnlistableTemplate, {path, reason}));
      break;
    case WalkProblemKind::PathTooLong:
      Skip(FormatMessageText(cli_text::kPathTooLongTemplate, {path}));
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
