// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "run_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "temp_dir.h"

namespace quorvex::testing {

CommandRun RunQuorvexScan(const std::vector<std::string>& arguments, const RunSettings& settings) {
  // Files rather than pipes for the results, so a chatty command can never block on a
  // reader that is busy with the other stream.
  const TempDir streams;
  const std::string inPath = streams.WriteFile("in", settings.input);
  const std::string outPath = streams / "out";
  const std::string errPath = streams / "err";

  int closedPipe[2] = {-1, -1};
  if (settings.closedOutput) {
    if (::pipe(closedPipe) != 0) throw std::runtime_error("pipe failed");
    ::close(closedPipe[0]);
  }

  std::vector<std::string> argv{QUORVEX_SCAN_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> rawArgv;
  for (std::string& argument : argv) rawArgv.push_back(argument.data());
  rawArgv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = settings.closedOutput ? closedPipe[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (!settings.workingFolder.empty() && ::chdir(settings.workingFolder.c_str()) != 0) ::_exit(124);
    if (settings.withoutRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  if (settings.closedOutput) ::close(closedPipe[1]);
  int status = 0;
  ::waitpid(child, &status, 0);

  CommandRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!settings.closedOutput) run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

}  // namespace quorvex::testing
