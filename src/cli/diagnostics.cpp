#include "cli/diagnostics.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"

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
  std::string_view pending = line;
  while (!pending.empty()) {
    const ssize_t count = ::write(fd_, pending.data(), pending.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    pending.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace quorvex::cli
