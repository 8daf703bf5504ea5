#include "cli/progress_line.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "cli/cli_texts.h"
#include "util/amount_text.h"
#include "util/message_text.h"

namespace quorvex::cli {

namespace {

// Back to the start of the line, and everything right of the cursor erased.
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kEraseRest = "\x1b[K";

}  // namespace

std::string ProgressText(const ScanProgress& progress) {
  return FormatMessageText(cli_text::kProgressTemplate,
                           {GroupedNumber(progress.filesDone), GroupedNumber(progress.filesFound),
                            AmountText(progress.bytesDone), AmountText(progress.bytesFound)});
}

void ProgressLine::Show(const ScanProgress& progress) {
  std::string line(kLineStart);
  line += cli_text::kProgramName;
  line += ": ";
  line += ProgressText(progress);
  line += kEraseRest;
  Write(line);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  shown_ = false;
  Write(std::string(kLineStart) + std::string(kEraseRest));
}

// One write, so the line is never torn by another writer; a failing standard error has
// nowhere left to complain to.
void ProgressLine::Write(const std::string& text) {
  std::string_view pending = text;
  while (!pending.empty()) {
    const ssize_t count = ::write(fd_, pending.data(), pending.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    pending.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace quorvex::cli
