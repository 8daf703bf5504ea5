// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/progress_line.h"

#include <string_view>

#include "cli/cli_texts.h"
#include "util/amount_text.h"
#include "util/message_text.h"
#include "util/write_fully.h"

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
  int ignored = 0;
  WriteFully(fd_, text, ignored);
}

}  // namespace quorvex::cli
