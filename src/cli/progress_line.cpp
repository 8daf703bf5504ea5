// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/progress_line.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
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

// Characters, not bytes: every continuation byte of UTF-8 belongs to the character before.
std::size_t ColumnsOf(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// 0 when standard error is no terminal or the terminal does not know its width.
std::size_t TerminalColumns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::string WithProgramName(std::string_view text) {
  std::string line(cli_text::kProgramName);
  line += ": ";
  line += text;
  return line;
}

}  // namespace

std::string ProgressText(const ScanProgress& progress) {
  return FormatMessageText(cli_text::kProgressTemplate,
                           {GroupedNumber(progress.filesDone), GroupedNumber(progress.filesFound),
                            AmountText(progress.bytesDone), AmountText(progress.bytesFound)});
}

std::string FittedProgressText(const ScanProgress& progress, std::size_t columns) {
  if (columns == 0) return WithProgramName(ProgressText(progress));
  const std::string done = GroupedNumber(progress.filesDone);
  const std::string found = GroupedNumber(progress.filesFound);
  const std::string files = FormatMessageText(cli_text::kProgressFilesTemplate, {done, found});
  // Longest first. A line that reaches the last column leaves the cursor waiting to wrap, and
  // some terminals wrap at once, so the last column stays free.
  const std::array<std::string, 5> forms = {
      WithProgramName(ProgressText(progress)),
      WithProgramName(files),
      files,
      FormatMessageText(cli_text::kProgressShortTemplate, {done, found}),
      FormatMessageText(cli_text::kProgressTinyTemplate, {done, found}),
  };
  for (const std::string& form : forms) {
    if (ColumnsOf(form) < columns) return form;
  }
  return {};
}

void ProgressLine::Show(const ScanProgress& progress) {
  const std::string text = FittedProgressText(progress, TerminalColumns(fd_));
  if (text.empty()) {
    Clear();
    return;
  }
  std::string line(kLineStart);
  line += text;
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
