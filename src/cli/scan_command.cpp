// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/scan_command.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/address_set.h"
#include "cli/cli_texts.h"
#include "cli/command_host.h"
#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/output_target.h"
#include "cli/path_list.h"
#include "cli/progress_line.h"
#include "extraction/address_list.h"
#include "extraction/intake.h"
#include "extraction/list_export.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/visible_bytes.h"

namespace quorvex::cli {
namespace {

// The command reads the real files itself, so a big one goes in windows and the work is
// spread over the jobs asked for.
IntakeSettings SettingsOf(const ScanOptions& options) {
  IntakeSettings settings;
  settings.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  settings.reading.source = FileReading::Source::Files;
  return settings;
}

// Given on the command line means ticked; the text is treated as if typed into the window.
FilterSettings FiltersOf(const ScanOptions& options) {
  return FilterSettings{MakeFilterEntry(options.mustContain.value_or(""), options.mustContain.has_value()),
                        MakeFilterEntry(options.mustNotContain.value_or(""), options.mustNotContain.has_value())};
}

// Ascending byte order, as the window's list sorts.
void WriteSorted(const AddressSet& found, OutputStream& out) {
  std::vector<std::string_view> sorted = found.InOrderOfDiscovery();
  std::sort(sorted.begin(), sorted.end());
  for (const std::string_view address : sorted) {
    if (!out.WriteLine(address)) return;
  }
}

// The rows enter the list in the order they were found, as if added one by one, so the
// file holds what the window would save after the same drop.
void WriteListFile(const AddressSet& found, const ScanOptions& options, Diagnostics& diagnostics) {
  const std::vector<std::string_view>& inOrder = found.InOrderOfDiscovery();
  AddressList list;
  list.AddAddresses(std::vector<std::string>(inOrder.begin(), inOrder.end()));
  if (options.sort) list.SetSorting(true);
  const std::string problem = WriteToOutputTarget(*options.outputFile, BuildListFileContent(list, options.csv));
  if (!problem.empty()) diagnostics.Problem(problem);
}

}  // namespace

ExitStatus RunScan(const ScanOptions& options) {
  Diagnostics diagnostics(STDERR_FILENO);
  std::vector<std::string> paths = options.paths;
  if (options.filesFrom) {
    int errorNumber = 0;
    if (!ReadPathList(*options.filesFrom, paths, errorNumber)) {
      diagnostics.Problem(FormatMessageText(cli_text::kPathListUnreadableTemplate,
                                            {VisibleBytes(*options.filesFrom), DescribeErrorNumber(errorNumber)}));
      return kTrouble;
    }
  }

  OutputStream out(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
  const bool streaming = !options.outputFile && !options.sort;
  AddressSet found;
  std::optional<ProgressLine> progress;
  if (options.progress.value_or(::isatty(STDERR_FILENO) == 1)) progress.emplace(STDERR_FILENO);
  CommandHost host(found, FiltersOf(options), streaming ? &out : nullptr, diagnostics,
                   progress ? &*progress : nullptr, ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1);
  Intake intake(SettingsOf(options));
  intake.TakeIn(paths, host);  // never Cancelled: the host answers every read failure with "skip"
  host.Flush();
  progress.reset();

  if (options.outputFile) {
    WriteListFile(found, options, diagnostics);
  } else if (options.sort) {
    WriteSorted(found, out);
  }
  out.Flush();
  if (out.Failed() && !out.ReaderGone()) {
    diagnostics.Problem(FormatMessageText(cli_text::kStandardOutputFailedTemplate,
                                          {DescribeErrorNumber(out.ErrorNumber())}));
  }

  if (diagnostics.HadProblems()) return kTrouble;
  return found.Size() > 0 ? kFound : kNothingFound;
}

}  // namespace quorvex::cli
