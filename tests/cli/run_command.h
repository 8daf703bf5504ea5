// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Runs the built quorvex-scan as a user would, and collects what it printed and returned.
#include <string>
#include <vector>

namespace quorvex::testing {

struct CommandRun {
  int exitCode = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

struct RunSettings {
  std::string input;           // given on standard input
  bool closedOutput = false;   // standard output is a pipe whose reader has already gone
  bool withoutRoot = false;    // run as user nobody, so permissions count
  std::string workingFolder;   // empty: the test's own
};

// The command as user nobody can start it. The build folder may lie in a folder that only its
// owner may enter (a clone in /root, or in a folder made by mktemp -d), so nobody gets a copy
// in a folder of its own under /tmp, with the decoders beside it as in the build folder; it
// is made once per test program and removed when the program ends.
const std::string& ScanBinaryForNobody();

// arguments without the program name.
CommandRun RunQuorvexScan(const std::vector<std::string>& arguments, const RunSettings& settings = {});

// quorvex-scan running while the test feeds its standard input through a pipe and reads its
// standard output as it comes; standard error goes to a file. The waits have a watchdog of a
// minute, so a hang fails the test instead of stopping the suite; nothing is timed.
class LiveScan {
 public:
  explicit LiveScan(const std::vector<std::string>& arguments, const std::string& workingFolder = {});
  ~LiveScan();
  LiveScan(const LiveScan&) = delete;
  LiveScan& operator=(const LiveScan&) = delete;

  void Write(const std::string& bytes);
  void CloseInput();
  // The next line of standard output without its LF; empty at its end or when the watchdog
  // ran out.
  std::string ReadLine();
  void Signal(int signal) const;
  // Whether the command holds a file descriptor on path (through /proc).
  bool HoldsOpen(const std::string& path) const;
  // Reads the rest of standard output and waits for the end; closes the input first unless
  // the command is to end with its input still open (after a signal).
  CommandRun Finish(bool closeInput = true);

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string outBuffer_;
  std::string errPath_;
  std::string folder_;
};

}  // namespace quorvex::testing
