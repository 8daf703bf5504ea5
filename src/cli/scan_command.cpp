// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/scan_command.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <memory>
#include <climits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/command_host.h"
#include "cli/diagnostics.h"
#include "cli/interrupt_watch.h"
#include "cli/output_guard.h"
#include "cli/output_stream.h"
#include "cli/output_target.h"
#include "cli/path_list.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "deep/decode_helper.h"
#include "extraction/address_list.h"
#include "extraction/block_list.h"
#include "extraction/intake.h"
#include "extraction/list_writer.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/visible_bytes.h"

namespace quorvex::cli {
namespace {

std::vector<FilterEntry> EntriesOf(const std::vector<std::string>& texts) {
  std::vector<FilterEntry> entries;
  for (const std::string& text : texts) entries.push_back(MakeFilterEntry(text, true));
  return entries;
}

// Given on the command line means ticked; each text is treated as if typed into the window.
// The block list is not among them: the command's list keeps blocked addresses out itself
// (AddressList::BlockWith), looking up only the addresses new to it.
FilterSettings FiltersOf(const ScanOptions& options) {
  FilterSettings filters;
  filters.alsoContain = EntriesOf(options.mustContain);
  filters.alsoNotContain = EntriesOf(options.mustNotContain);
  return filters;
}

// Every block list given, as one; false (with the message said) when one of them cannot be
// used: the run then ends before anything is read.
bool LoadBlockLists(const ScanOptions& options, std::shared_ptr<const BlockList>& blockList, Diagnostics& diagnostics) {
  if (options.blockLists.empty()) return true;
  auto list = std::make_shared<BlockList>();
  for (const std::string& path : options.blockLists) {
    if (const std::optional<BlockListError> problem = LoadBlockList(path, *list)) {
      diagnostics.Problem(problem->message);
      return false;
    }
  }
  blockList = std::move(list);
  return true;
}

// The command reads the real files itself, spread over the jobs asked for; it shows no status
// line, so the per-file status texts are not even built.
IntakeSettings SettingsOf(const ScanOptions& options) {
  IntakeSettings settings;
  settings.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  // Asked for no number of jobs, the readers grow in number while reading waits for a disk.
  if (options.jobs == 0) settings.readersWhileWaiting = kReadersWhileWaiting;
  settings.reading.deep = options.deep;
  settings.reading.rules = options.rules;
  settings.reading.names = FormatOf(options.format).needsNames;
  if (options.deepTimeout != 0) settings.reading.deepLimits.secondsPerFile = options.deepTimeout;
  settings.turn.filters = [filters = FiltersOf(options)] { return filters; };
  settings.turn.fileStatus = false;
  // Nothing waits for the command's consumer: a piece's addresses go on whole, uncopied.
  settings.turn.addressesAtOnce = 0;
  settings.namedStreams = true;
  settings.walkHidden = options.hidden;
  // The consumer goes first, if only a little: it takes a huge file's parts in order, and
  // while it waits for a processor the readers fill the few places for parts scanned ahead and
  // stop, so a processor went idle now and then.
  settings.readerNiceness = 1;
  return settings;
}

// The list in the format, in the order asked for, to standard output: row by row, so a long
// list is never held twice.
void WriteRows(const AddressList& found, ListFormat format, RowOrder order, OutputStream& out) {
  const std::unique_ptr<ListSink> sink = FormatOf(format).make(Destination::Stream);
  std::string written;
  sink->Begin(written);
  if (!out.Write(written)) return;
  const std::size_t rowCount = found.RowCount();
  for (std::size_t i = 0; i < rowCount; ++i) {
    written.clear();
    sink->Row(written, RowOf(found, order == RowOrder::AsFound ? rowCount - 1 - i : i));
    if (!out.Write(written)) return;
  }
  written.clear();
  sink->End(written);
  out.Write(written);
}

// Sorted: the list's rows from the top once sorting is on; otherwise in the order found.
RowOrder OrderOnOutput(AddressList& found, const ScanOptions& options) {
  if (!options.sort) return RowOrder::AsFound;
  found.SetSorting(true);
  return RowOrder::ListFromTop;
}

// The file's content, as the window would save the list after the same drop: newest on top,
// or sorted; the formats that stand for standard output's lines hold them in the same order.
std::string ListFileContent(AddressList& found, const ScanOptions& options) {
  if (options.sort) found.SetSorting(true);
  const RowOrder order =
      !options.sort && FormatOf(options.format).fileInFoundOrder ? RowOrder::AsFound : RowOrder::ListFromTop;
  return ListContent(found, options.format, Destination::File, order);
}

// The rows entered the list in the order they were found, as if added one by one, so the
// file holds what the window would save after the same drop.
void WriteListFile(AddressList& found, const ScanOptions& options, Diagnostics& diagnostics) {
  const std::string problem = WriteToOutputTarget(*options.outputFile, ListFileContent(found, options));
  if (!problem.empty()) diagnostics.Problem(problem);
}

// Standard output gets what was found when -o's file stays as it was: the lines that stand for
// the file's format (the addresses for a CSV of them, the lines with sources for the CSV with
// sources), or the format itself.
ListFormat StandInFormat(const ScanOptions& options) {
  if (!options.outputFile) return options.format;
  switch (options.format) {
    case ListFormat::Csv: return ListFormat::Text;
    case ListFormat::SourcesCsv: return ListFormat::SourceLines;
    default: return options.format;
  }
}

// The given paths and those of the lists, in order; false (with the message said) when a list
// cannot be used.
bool CollectPaths(const ScanOptions& options, std::vector<std::string>& paths, Diagnostics& diagnostics) {
  paths = options.paths;
  for (const std::string& list : options.filesFrom) {
    int errorNumber = 0;
    switch (ReadPathList(list, paths, errorNumber)) {
      case PathListResult::Read:
        break;
      case PathListResult::Unreadable:
        diagnostics.Problem(FormatMessageText(cli_text::kPathListUnreadableTemplate,
                                              {VisibleBytes(list), DescribeErrorNumber(errorNumber)}));
        return false;
      case PathListResult::PathTooLong:
        diagnostics.Problem(FormatMessageText(cli_text::kListPathTooLongTemplate,
                                              {VisibleBytes(list), std::to_string(PATH_MAX - 1)}));
        return false;
    }
  }
  return true;
}

// SIGINT and SIGTERM wait while the object lives.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGINT);
    ::sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, &before_);
  }
  ~SignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t before_{};
};

// The intake on reader threads, its results taken on this one. Between the intake's wake-ups
// the loop waits on the interrupt pipe, so a signal is seen at once. True when the intake ran
// to its end (or was stopped by the host); false after a signal, with the threads left running:
// the caller writes what was found and ends the process.
bool TakeInUntilSignal(Intake& intake, const std::vector<std::string>& paths, CommandHost& host,
                       const InterruptWatch& interrupts) {
  using Clock = std::chrono::steady_clock;
  try {
    // The signals go to this thread only: the threads of the intake inherit a mask that
    // holds them back, so none of them is interrupted in the middle of a read.
    const SignalsHeldBack heldBack;
    intake.Start(paths, [&interrupts] { interrupts.Wake(); });
  } catch (const std::system_error&) {
    // The system gives no more threads: the intake runs on this one (TakeIn falls back).
    host.StopOnSignal(&interrupts);
    intake.TakeIn(paths, host);
    return interrupts.Signal() == 0;
  }
  for (;;) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(100);
    // A signal also ends the streams, so the intake may end right after one: it is still an
    // interrupted run, whose -o file must stay as it was.
    if (intake.Drain(host, until)) return interrupts.Signal() == 0;
    if (interrupts.Signal() != 0) {
      // What is ready goes out too, in order, within a moment; then the run ends.
      intake.Drain(host, Clock::now() + std::chrono::milliseconds(500));
      return false;
    }
    // Drain used up its time with more at hand: no waiting then.
    if (Clock::now() < until) interrupts.Wait(100);
  }
}

// After a signal: everything found goes out, an -o file stays as it was, and the process ends
// at once, without waiting for readers that may hang on a stream.
[[noreturn]] void EndInterrupted(AddressList& found, const ScanOptions& options, bool streamed, OutputStream& out,
                                 Diagnostics& diagnostics, const RunSummary& summary, int signal) {
  if (!streamed) WriteRows(found, StandInFormat(options), OrderOnOutput(found, options), out);
  out.Flush();
  if (options.stats) diagnostics.Write(summary.Text());
  diagnostics.Write(options.outputFile
                        ? FormatMessageText(cli_text::kInterruptedOutputKeptTemplate,
                                            {SignalName(signal), VisibleBytes(*options.outputFile)})
                        : FormatMessageText(cli_text::kInterruptedTemplate, {SignalName(signal)}));
  ::_exit(InterruptedStatus(signal));
}

}  // namespace

ExitStatus RunScan(const ScanOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  InterruptWatch interrupts;
  interrupts.Install();
  Diagnostics diagnostics(STDERR_FILENO, options.quiet);
  if (options.deep) {
    // A script must be able to tell that nothing was decoded.
    if (!deep::StartHelper(deep::Limits{}.helperMemoryBytes).empty()) {
      diagnostics.Problem(FormatMessageText(cli_text::kDeepUnavailableTemplate, {cli_text::kDecodersMissing}));
      return kTrouble;
    }
  }
  std::shared_ptr<const BlockList> blockList;
  if (!LoadBlockLists(options, blockList, diagnostics)) return kTrouble;
  std::vector<std::string> paths;
  if (!CollectPaths(options, paths, diagnostics)) return kTrouble;
  if (options.outputFile) {
    const std::string refusal = OutputRefusal(*options.outputFile, paths, options.hidden);
    if (!refusal.empty()) {
      diagnostics.Problem(refusal);
      return kTrouble;
    }
  }

  OutputStream out(STDOUT_FILENO, options.lineBuffered || ::isatty(STDOUT_FILENO) == 1);
  const bool streaming = !options.outputFile && !options.sort && FormatOf(options.format).streams;
  AddressList found;
  found.BlockWith(blockList);
  std::optional<ProgressLine> progress;
  if (options.progress.value_or(::isatty(STDERR_FILENO) == 1)) progress.emplace(STDERR_FILENO);
  CommandHost host(found, options.format, streaming ? &out : nullptr, diagnostics, progress ? &*progress : nullptr,
                   ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1);
  host.BeginStream();
  const IntakeSettings settings = SettingsOf(options);
  Intake intake(settings);
  bool completed = true;
  if (settings.jobs <= 1) {
    host.StopOnSignal(&interrupts);
    intake.TakeIn(paths, host);  // never Cancelled: the host answers every read failure with "skip"
    completed = interrupts.Signal() == 0;
  } else {
    completed = TakeInUntilSignal(intake, paths, host, interrupts);
  }
  progress.reset();
  const auto summaryNow = [&] {
    return RunSummary{intake.Progress(), host.AddressesFound(), found.RowCount(), diagnostics.Skipped(),
                      std::chrono::steady_clock::now() - started,
                      blockList ? std::optional<std::uint64_t>(host.AddressesBlocked()) : std::nullopt};
  };
  if (!completed) {
    // What the readers found beyond the point reached goes out too, after it.
    intake.HandOnReadAhead(host);
    host.EndStream();
    EndInterrupted(found, options, streaming, out, diagnostics, summaryNow(), interrupts.Signal());
  }

  if (options.outputFile) {
    WriteListFile(found, options, diagnostics);
  } else if (streaming) {
    host.EndStream();
  } else {
    WriteRows(found, options.format, OrderOnOutput(found, options), out);
  }
  out.Flush();
  if (out.Failed() && !out.ReaderGone()) {
    diagnostics.Problem(FormatMessageText(cli_text::kStandardOutputFailedTemplate,
                                          {DescribeErrorNumber(out.ErrorNumber())}));
  }
  if (options.stats) diagnostics.Write(summaryNow().Text());
  // A signal after the scan: the list was complete and has been written as asked.
  if (const int signal = interrupts.Signal(); signal != 0) {
    diagnostics.Write(FormatMessageText(cli_text::kInterruptedTemplate, {SignalName(signal)}));
    return static_cast<ExitStatus>(InterruptedStatus(signal));
  }

  if (diagnostics.HadProblems()) return kTrouble;
  return found.RowCount() > 0 ? kFound : kNothingFound;
}

}  // namespace quorvex::cli
