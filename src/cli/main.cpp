// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan: the engine of the window for the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "cli/cli_texts.h"
#include "cli/command_line.h"
#include "cli/scan_command.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/version_text.h"

namespace {

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  using quorvex::cli::CommandLine;
  namespace cli_text = quorvex::cli_text;

  // A closed pipe is told by EPIPE, so the command can end quietly instead of being killed.
  std::signal(SIGPIPE, SIG_IGN);

  const CommandLine commandLine = quorvex::cli::ParseCommandLine(argc, argv);
  switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
      Print(stdout, cli_text::kHelp);
      return quorvex::cli::kFound;
    case CommandLine::Action::ShowVersion:
      Print(stdout, std::string(cli_text::kProgramName) + " " +
                        quorvex::VersionText(quorvex::VersionForm::Full) + "\n");
      return quorvex::cli::kFound;
    case CommandLine::Action::UsageError:
      Print(stderr, std::string(cli_text::kProgramName) + ": " + commandLine.error + "\n" +
                        std::string(cli_text::kUsageHint) + "\n");
      return quorvex::cli::kTrouble;
    case CommandLine::Action::Scan:
      break;
  }
  try {
    return quorvex::cli::RunScan(commandLine.options);
  } catch (const std::bad_alloc&) {
    // An endless path list (--files-from /dev/zero) or a list bigger than memory ends here,
    // with a word instead of an abort.
    Print(stderr, std::string(cli_text::kProgramName) + ": " +
                      quorvex::FormatMessageText(cli_text::kRunAbortedTemplate, {quorvex::DescribeErrorNumber(ENOMEM)}) + "\n");
    return quorvex::cli::kTrouble;
  }
}
