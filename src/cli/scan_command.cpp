// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/scan_command.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// Given on the command line means ticked; the text is treated as if typed into the window.
FilterSettings FiltersOf(const ScanOptions& options) {
  return FilterSettings{MakeFilterEntry(options.mustContain.value_or(""), options.mustContain.has_value()),
                        MakeFilterEntry(options.mustNotContain.value_or(""), options.mustNotContain.has_value())};
}

// The command reads the real files itself, spread over the jobs asked for; it shows no status
// line, so the per-file status texts are not even built.
IntakeSettings SettingsOf(const ScanOptions& options) {
  IntakeSettings settings;
  settings.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  // Asked for no number of jobs, the readers grow in number while reading waits for a disk.
  if (options.jobs == 0) settings.readersWhileWaiting = kReadersWhileWaiting;
  settings.reading.deep = options.deep;
  if (options.deepTimeout != 0) settings.reading.deepLimits.secondsPerFile = options.deepTimeout;
  settings.turn.filters = [filters = FiltersOf(options)] { return filters; };
  settings.turn.fileStatus = false;
  // Nothing waits for the command's consumer: a piece's addresses go on whole, uncopied.
  settings.turn.addressesAtOnce = 0;
  settings.namedStreams = true;
  // The consumer goes first, if only a little: it takes a huge file's parts in order, and
  // while it waits for a processor the readers fill the few places for parts scanned ahead and
  // stop, so a processor went idle now and then.
  settings.readerNiceness = 1;
  return settings;
}

// Ascending byte order, as the window's list sorts.
void WriteSorted(AddressList& found, const ScanOptions& options, OutputStream& out) {
  found.SetSorting(true);
  OutputLines lines(options.lines);
  for (std::size_t position = 0; position < found.RowCount(); ++position) {
    if (!out.WriteLine(lines.Line(found, position))) return;
  }
}

// The lines standard output would have got: in the order found (the list's rows from the
// bottom), or sorted.
std::string OutputContent(const AddressList& found, const ScanOptions& options) {
  std::string content;
  OutputLines lines(options.lines);
  for (std::size_t i = 0; i < found.RowCount(); ++i) {
    content += lines.Line(found, options.sort ? i : found.RowCount() - 1 - i);
    content += '\n';
  }
  return content;
}

// The file's content: the window's list file (plain or CSV), its CSV with sources, or the lines
// with sources that standard output would have got.
std::string ListFileContent(AddressList& found, const ScanOptions& options) {
  if (options.sort) found.SetSorting(true);
  if (options.lines == ScanOptions::Lines::Addresses) return BuildListFileContent(found, options.csv);
  if (options.csv) return BuildSourcesCsvContent(found);
  return OutputContent(found, options);
}

// The rows entered the list in the order they were found, as if added one by one, so the
// file holds what the window would save after the same drop.
void WriteListFile(AddressList& found, const ScanOptions& options, Diagnostics& diagnostics) {
  const std::string problem = WriteToOutputTarget(*options.outputFile, ListFileContent(found, options));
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
  AddressList found;
  std::optional<ProgressLine> progress;
  if (options.progress.value_or(::isatty(STDERR_FILENO) == 1)) progress.emplace(STDERR_FILENO);
  CommandHost host(found, options.lines, streaming ? &out : nullptr, diagnostics, progress ? &*progress : nullptr,
                   ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1);
  Intake intake(SettingsOf(options));
  intake.TakeIn(paths, host);  // never Cancelled: the host answers every read failure with "skip"
  progress.reset();

  if (options.outputFile) {
    WriteListFile(found, options, diagnostics);
  } else if (options.sort) {
    WriteSorted(found, options, out);
  }
  out.Flush();
  if (out.Failed() && !out.ReaderGone()) {
    diagnostics.Problem(FormatMessageText(cli_text::kStandardOutputFailedTemplate,
                                          {DescribeErrorNumber(out.ErrorNumber())}));
  }

  if (diagnostics.HadProblems()) return kTrouble;
  return found.RowCount() > 0 ? kFound : kNothingFound;
}

}  // namespace quorvex::cli
