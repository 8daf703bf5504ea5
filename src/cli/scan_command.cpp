#include "cli/scan_command.h"

#include <unistd.h>

#include "cli/cli_texts.h"
#include "cli/command_host.h"
#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/path_list.h"
#include "extraction/address_list.h"
#include "extraction/intake.h"
#include "extraction/list_export.h"
#include "util/file_io.h"
#include "util/message_text.h"

namespace quorvex::cli {
namespace {

// Given on the command line means ticked; the text is treated as if typed into the window.
FilterSettings FiltersOf(const ScanOptions& options) {
  return FilterSettings{MakeFilterEntry(options.mustContain.value_or(""), options.mustContain.has_value()),
                        MakeFilterEntry(options.mustNotContain.value_or(""), options.mustNotContain.has_value())};
}

void WriteSorted(AddressList& list, OutputStream& out) {
  list.SetSorting(true);
  for (std::size_t position = 0; position < list.RowCount(); ++position) {
    if (!out.WriteLine(list.RowText(position))) return;
  }
}

void WriteListFile(const AddressList& list, const ScanOptions& options, Diagnostics& diagnostics) {
  try {
    WriteWholeFile(*options.outputFile, BuildListFileContent(list, options.csv));
  } catch (const FileWriteError& error) {
    diagnostics.Problem(error.what());
  }
}

}  // namespace

ExitStatus RunScan(const ScanOptions& options) {
  Diagnostics diagnostics(STDERR_FILENO);
  std::vector<std::string> paths = options.paths;
  if (options.filesFrom) {
    int errorNumber = 0;
    if (!ReadPathList(*options.filesFrom, paths, errorNumber)) {
      diagnostics.Problem(FormatMessageText(cli_text::kPathListUnreadableTemplate,
                                            {*options.filesFrom, DescribeErrorNumber(errorNumber)}));
      return kTrouble;
    }
  }

  OutputStream out(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
  const bool streaming = !options.outputFile && !options.sort;
  AddressList list;
  CommandHost host(list, FiltersOf(options), streaming ? &out : nullptr, diagnostics);
  Intake intake;
  intake.TakeIn(paths, host);  // never Cancelled: the host answers every read failure with "skip"

  if (options.outputFile) {
    // While unsorted the newest row is on top, as the window would save it.
    if (options.sort) list.SetSorting(true);
    WriteListFile(list, options, diagnostics);
  } else if (options.sort) {
    WriteSorted(list, out);
  }
  out.Flush();
  if (out.Failed() && !out.ReaderGone()) {
    diagnostics.Problem(FormatMessageText(cli_text::kStandardOutputFailedTemplate,
                                          {DescribeErrorNumber(out.ErrorNumber())}));
  }

  if (diagnostics.HadProblems()) return kTrouble;
  return list.RowCount() > 0 ? kFound : kNothingFound;
}

}  // namespace quorvex::cli
