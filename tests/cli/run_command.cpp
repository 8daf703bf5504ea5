// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "temp_dir.h"

namespace quorvex::testing {

// The copy is built once: the static local's initializer runs on the first call only, and every
// later call returns the same path.
const std::string& ScanBinaryForNobody() {
  static const std::string binary = [] {
    namespace fs = std::filesystem;
    char folder[] = "/tmp/quorvex-scan-copy-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
    // This is static so the atexit handler can still reach the folder; that handler must be a
    // lambda without captures to convert to a function pointer.
    static const std::string made = folder;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    const fs::path original = QUORVEX_SCAN_BINARY;
    const fs::path copy = fs::path(made) / original.filename();
    fs::copy_file(original, copy);
    // The deep folder is copied along, so deep search finds its decoders beside the copy just as
    // it does in the build folder.
    if (fs::is_directory(original.parent_path() / "deep")) {
      fs::copy(original.parent_path() / "deep", fs::path(made) / "deep", fs::copy_options::recursive);
    }
    // Readable for everyone, and whatever could be run still can.
    fs::permissions(made, fs::perms(0755));
    // mkdtemp makes the folder for its owner only, hence the 0755 above. Below, folders and
    // owner-executable files become 0755 and everything else 0644.
    for (const auto& entry : fs::recursive_directory_iterator(made)) {
      const bool runnable = entry.is_directory() || (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      fs::permissions(entry.path(), runnable ? fs::perms(0755) : fs::perms(0644));
    }
    return copy.string();
  }();
  return binary;
}

CommandRun RunQuorvexScan(const std::vector<std::string>& arguments, const RunSettings& settings) {
  // Files rather than pipes for the results, so a chatty command can never block on a
  // reader that is busy with the other stream.
  const TempDir streams;
  // Standard input always comes from a file, empty unless settings.input is set, so the command
  // reads end of file instead of waiting on a terminal.
  const std::string inPath = streams.WriteFile("in", settings.input);
  const std::string outPath = streams / "out";
  const std::string errPath = streams / "err";

  // With closedOutput the read end is closed at once, so the child's standard output is a pipe
  // with no reader and each write to it fails.
  int closedPipe[2] = {-1, -1};
  if (settings.closedOutput) {
    if (::pipe(closedPipe) != 0) throw std::runtime_error("pipe failed");
    ::close(closedPipe[0]);
  }

  std::vector<std::string> argv{settings.withoutRoot ? ScanBinaryForNobody() : std::string(QUORVEX_SCAN_BINARY)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> rawArgv;
  // These pointers point into argv's strings, which live until execv; argv must not be changed
  // after this.
  for (std::string& argument : argv) rawArgv.push_back(argument.data());
  rawArgv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = settings.closedOutput ? closedPipe[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // Each setup step that fails before exec has its own code: 126 for the streams, 124 for the
    // working folder, 125 for giving up root, 127 for exec itself. The child uses _exit rather
    // than exit so it does not run the parent's atexit handlers, which would delete the copy made
    // for nobody.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (!settings.workingFolder.empty() && ::chdir(settings.workingFolder.c_str()) != 0) ::_exit(124);
    // This only happens when running as root. The group is changed before the user, because after
    // setuid the process may no longer change its group.
    if (settings.withoutRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  // The parent drops its copy of the write end, leaving the child's as the only one.
  if (settings.closedOutput) ::close(closedPipe[1]);
  int status = 0;
  ::waitpid(child, &status, 0);

  CommandRun run;
  // A command ended by a signal, SIGPIPE included, gives -1, so the closed-output test's check for
  // 0 catches such a death.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!settings.closedOutput) run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

LiveScan::LiveScan(const std::vector<std::string>& arguments, const std::string& workingFolder) {
  char folder[] = "/tmp/quorvex-live-XXXXXX";
  if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = folder;
  errPath_ = folder_ + "/err";
  int input[2];
  int output[2];
  // O_CLOEXEC keeps the four pipe ends out of the executed command. dup2 clears the flag on the
  // standard descriptors it fills, so only those survive exec. Without it the child would hold the
  // write end of its own input and never see end of file.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv{QUORVEX_SCAN_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> rawArgv;
  for (std::string& argument : argv) rawArgv.push_back(argument.data());
  rawArgv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0) ::_exit(126);
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(124);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  // The parent keeps only the write end of the input and the read end of the output. It closed the
  // other two ends so end of file can arrive on both sides.
  in_ = input[1];
  out_ = output[0];
}

// Kills and reaps a command that is still running. Finish sets pid_ to -1, so after Finish nothing
// is killed here.
LiveScan::~LiveScan() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  std::filesystem::remove_all(folder_);
}

void LiveScan::Write(const std::string& bytes) {
  if (::write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the command failed");
  }
}

void LiveScan::CloseInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

std::string LiveScan::ReadLine() {
  for (;;) {
    // Whole lines already read are handed out first. A partial line waits in outBuffer_ for more
    // bytes or for Finish.
    const std::size_t end = outBuffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = outBuffer_.substr(0, end);
      outBuffer_.erase(0, end + 1);
      return line;
    }
    pollfd waiting{out_, POLLIN, 0};
    // A minute without output, a poll error and end of file all give an empty string, the same as
    // an empty line would.
    if (::poll(&waiting, 1, 60000) <= 0) return {};
    char bytes[4096];
    const ssize_t count = ::read(out_, bytes, sizeof bytes);
    if (count <= 0) return {};
    outBuffer_.append(bytes, static_cast<std::size_t>(count));
  }
}

void LiveScan::Signal(int signal) const { ::kill(pid_, signal); }

bool LiveScan::HoldsOpen(const std::string& path) const {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  // Each entry of /proc/<pid>/fd is a symlink to what that descriptor refers to. wanted was made
  // canonical so it can be compared with these targets, and a listing error yields false.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError) == wanted) return true;
  }
  return false;
}

CommandRun LiveScan::Finish(bool closeInput) {
  if (closeInput) CloseInput();
  CommandRun run;
  // Bytes that ReadLine buffered but did not return come first in the result.
  run.out = std::move(outBuffer_);
  for (;;) {
    pollfd waiting{out_, POLLIN, 0};
    if (::poll(&waiting, 1, 60000) <= 0) {
      ::kill(pid_, SIGKILL);  // hangs: the test fails on its status
      break;
    }
    char bytes[4096];
    const ssize_t count = ::read(out_, bytes, sizeof bytes);
    if (count <= 0) break;
    run.out.append(bytes, static_cast<std::size_t>(count));
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Marks the command as reaped so the destructor does not kill it again.
  pid_ = -1;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFileBytes(errPath_);
  return run;
}

}  // namespace quorvex::testing
