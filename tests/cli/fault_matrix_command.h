// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Runs the built quorvex-scan for the fault-matrix tests: in a child under a watchdog (so a
// hang fails the test), optionally without root or inside a mount namespace of its own, with
// its peak memory measured.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fault_matrix_support.h"
#include "run_command.h"
#include "temp_dir.h"

namespace quorvex::testing {

struct ScanRun {
  ChildOutcome child;
  std::string out;
  std::string err;
  std::string afterwards;  // what the afterwards step reported
  int ExitCode() const { return child.exitCode; }
};

// Runs in the command's surroundings once it has ended (inside its mount namespace, say,
// where the parent cannot look) and reports what it finds there.
using Afterwards = std::function<std::string()>;

// arguments without the program name. The output goes to files, so a chatty run can never
// block on a full pipe.
inline ScanRun RunScanInChild(const std::vector<std::string>& arguments, const ChildSettings& settings = {},
                              const Afterwards& afterwards = {}) {
  const TempDir streams;
  ::chmod(streams.Path().c_str(), 0755);
  const std::string outPath = streams.WriteFile("out", "");
  const std::string errPath = streams.WriteFile("err", "");
  ::chmod(outPath.c_str(), 0666);
  ::chmod(errPath.c_str(), 0666);

  std::vector<std::string> argv{settings.privileges == Privileges::Nobody ? ScanBinaryForNobody()
                                                                          : std::string(QUORVEX_SCAN_BINARY)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> rawArgv;
  for (std::string& argument : argv) rawArgv.push_back(argument.data());
  rawArgv.push_back(nullptr);

  const auto execute = [&] {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  };
  ScanRun run;
  run.child = RunInChild(
      [&](int reportFd) {
        if (!afterwards) execute();
        const pid_t command = ::fork();
        if (command == 0) execute();
        int status = 0;
        ::waitpid(command, &status, 0);
        WriteAll(reportFd, afterwards());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      },
      settings);
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  run.afterwards = run.child.report;
  return run;
}

// How the command names a problem on standard error: one line, its name first, the window's
// CR line breaks as spaces (for messages whose paths hold no control characters).
inline std::string AsTheCommandReports(const std::string& message) {
  std::string line = "quorvex-scan: ";
  for (const char c : message) line.push_back(c == '\r' ? ' ' : c);
  return line + "\n";
}

// The messages on standard error, each from its "quorvex-scan: " to the next, sorted: the
// order of warnings within one folder follows the system's listing.
inline std::vector<std::string> SortedMessages(const std::string& err) {
  std::vector<std::string> messages;
  const std::string head = "quorvex-scan: ";
  for (std::size_t start = 0; start < err.size();) {
    std::size_t next = err.find("\n" + head, start);
    next = next == std::string::npos ? err.size() : next + 1;
    messages.push_back(err.substr(start, next - start));
    start = next;
  }
  std::sort(messages.begin(), messages.end());
  return messages;
}

}  // namespace quorvex::testing
