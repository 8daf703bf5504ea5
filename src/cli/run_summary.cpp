// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/run_summary.h"

#include <cstdio>

#include "cli/cli_texts.h"
#include "util/amount_text.h"
#include "util/message_text.h"

namespace quorvex::cli {

std::string RunSummary::Text() const {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds);
  std::string decimal(time);
  for (char& c : decimal) {
    if (c == '.') c = ',';  // German decimal comma
  }
  return FormatMessageText(blocked ? cli_text::kStatsBlockedTemplate : cli_text::kStatsTemplate,
                           {GroupedNumber(progress.filesDone), AmountText(progress.bytesDone), GroupedNumber(addresses),
                            GroupedNumber(newAddresses), GroupedNumber(skipped), decimal,
                            GroupedNumber(blocked.value_or(0))});
}

}  // namespace quorvex::cli
