#include "cli/progress_line.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "cli/cli_texts.h"
#include "util/message_text.h"

namespace quorvex::cli {

namespace {

// Back to the start of the line, and everything right of the cursor erased.
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kEraseRest = "\x1b[K";

}  // namespace

std::string GroupedNumber(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back('.');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string AmountText(std::uint64_t bytes) {
  static constexpr std::array<std::string_view, 5> kUnits{"kB", "MB", "GB", "TB", "PB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  // Tenths of the unit, rounded, computed in integers so that no locale can change the comma.
  std::uint64_t scale = 1000;
  std::size_t unit = 0;
  while (unit + 1 < kUnits.size() && bytes >= scale * 1000 - scale / 20) {
    scale *= 1000;
    ++unit;
  }
  // Rounded without adding first, which could overflow near the top of the range.
  const std::uint64_t tenth = scale / 10;
  const std::uint64_t tenths = bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
  return GroupedNumber(tenths / 10) + "," + std::to_string(tenths % 10) + " " + std::string(kUnits[unit]);
}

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
