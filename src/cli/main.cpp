// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan: the engine of the window for the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "cli/cli_texts.h"
#include "cli/generated_help.h"
#include "cli/command_line.h"
#include "cli/message_line.h"
#include "cli/scan_command.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/version_text.h"

namespace {

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// A standard descriptor the caller closed would be handed to the next file the command opens,
// and "-o -" or a message would then be written into that file. Each closed one is taken by
// /dev/null opened the wrong way round, so writing to a closed standard output or error still
// fails (EBADF), and so does reading a closed standard input.
void KeepStandardDescriptorsTaken() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int placeholder = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    // open() takes the lowest free number, which is fd itself; if not, there is nothing to guard.
    if (placeholder >= 0 && placeholder != fd) ::close(placeholder);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using quorvex::cli::CommandLine;
  namespace cli_text = quorvex::cli_text;

  // A closed pipe is told by EPIPE, so the command can end quietly instead of being killed.
  std::signal(SIGPIPE, SIG_IGN);
  KeepStandardDescriptorsTaken();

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
      Print(stderr, quorvex::cli::MessageLine(
                        quorvex::FormatMessageText(cli_text::kUsageErrorTemplate, {commandLine.error})));
      return quorvex::cli::kTrouble;
    case CommandLine::Action::Scan:
      break;
  }
  try {
    return quorvex::cli::RunScan(commandLine.options);
  } catch (const std::bad_alloc&) {
    // An endless path list (--files-from /dev/zero) or a list bigger than memory ends here,
    // with a word instead of an abort.
    Print(stderr, quorvex::cli::MessageLine(quorvex::FormatMessageText(cli_text::kRunAbortedTemplate,
                                                                       {quorvex::DescribeErrorNumber(ENOMEM)})));
    return quorvex::cli::kTrouble;
  }
}
