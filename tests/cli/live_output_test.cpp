// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan while it runs: a stream's addresses come out as the stream brings them, and a
// signal ends the run with everything found so far written out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::LiveScan;
using testing::TempDir;

// Each address is read back before the next is written: it cannot have waited for the
// stream's end. An address written in two parts must not come out as two.
TEST(LiveOutput, AStreamsAddressesComeOutBeforeItEnds) {
  for (const std::string jobs : {"1", "2"}) {
    for (const std::vector<std::string>& form : {std::vector<std::string>{"--line-buffered"},
                                                  std::vector<std::string>{"--line-buffered", "--with-source"}}) {
      std::vector<std::string> arguments{"--jobs", jobs};
      arguments.insert(arguments.end(), form.begin(), form.end());
      arguments.push_back("-");
      const std::string tail = form.size() > 1 ? "\t-" : "";
      LiveScan scan(arguments);
      scan.Write("Von: anna@firma.de\n");
      EXPECT_EQ(scan.ReadLine(), "anna@firma.de" + tail) << jobs;
      scan.Write("An: bert@werk.de, anna@firma.de; Kopie: carl@po");
      EXPECT_EQ(scan.ReadLine(), "bert@werk.de" + tail) << jobs;
      scan.Write("st.org\n");
      EXPECT_EQ(scan.ReadLine(), "carl@post.org" + tail) << jobs;
      const CommandRun run = scan.Finish();
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exitCode, 0);
    }
  }
}

// The file before the stream is done, and the stream as far as it came.
TEST(LiveOutput, ASignalEndsTheRunWithWhatWasFound) {
  const TempDir temp;
  const std::string before = temp.WriteFile("vorher.txt", "vorher@firma.de\n");
  const std::string after = temp.WriteFile("nachher.txt", "nachher@firma.de\n");
  const struct {
    int signal;
    int status;
    const char* name;
  } cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
  for (const auto& c : cases) {
    for (const std::string jobs : {"1", "2"}) {
      LiveScan scan({"--jobs", jobs, "--line-buffered", before, "-", after});
      scan.Write("im.strom@firma.de\n");
      std::string out = scan.ReadLine() + "\n";
      out += scan.ReadLine() + "\n";
      // The stream stays open: the command waits for its writer when the signal comes.
      scan.Signal(c.signal);
      const CommandRun run = scan.Finish(false);
      // With one job the file after the stream is never reached; with more, a reader has read
      // it ahead, and what it found follows.
      const std::string reached = "vorher@firma.de\nim.strom@firma.de\n";
      EXPECT_EQ(out + run.out, jobs == "1" ? reached : reached + "nachher@firma.de\n") << c.name << ", jobs " << jobs;
      EXPECT_EQ(run.err, std::string("quorvex-scan: Abgebrochen (") + c.name +
                             "); die bis dahin gefundenen Adressen sind ausgegeben.\n");
      EXPECT_EQ(run.exitCode, c.status);
    }
  }
}

// A file read ahead of a stream that never ends is not lost to the signal: its addresses follow
// what the stream brought, with and without -o. The file after the stream is a named pipe, so
// the test knows when a reader has read it to its end: the command then no longer holds it.
TEST(LiveOutput, ASignalKeepsWhatWasReadAheadOfAStreamThatWaits) {
  for (const bool toFile : {false, true}) {
    const TempDir temp;
    const std::string before = temp.WriteFile("vorher.txt", "vorher@firma.de\n");
    const std::string pipe = temp / "nachher.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string target = temp.WriteFile("liste.txt", "alt@firma.de\r\n");
    std::vector<std::string> arguments{"--jobs", "2", "--line-buffered", before, "-", pipe};
    if (toFile) arguments.insert(arguments.begin(), {"-o", target});
    LiveScan scan(arguments);
    // With -o nothing comes out before the end, so the stream brings nothing: the test cannot
    // tell when the command has read it.
    std::string out;
    if (!toFile) {
      scan.Write("im.strom@firma.de\n");
      out += scan.ReadLine() + "\n";
      out += scan.ReadLine() + "\n";
    }
    // Opening waits for the command's reader to open the pipe too; the reader's descriptor may
    // appear a moment later.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    while (!scan.HoldsOpen(pipe)) ::usleep(1000);
    const std::string after = "nachher@firma.de\n";
    ASSERT_EQ(::write(writer, after.data(), after.size()), static_cast<ssize_t>(after.size()));
    ::close(writer);
    while (scan.HoldsOpen(pipe)) ::usleep(1000);
    scan.Signal(SIGINT);
    const CommandRun run = scan.Finish(false);
    const std::string stream = toFile ? "" : "im.strom@firma.de\n";
    EXPECT_EQ(out + run.out, "vorher@firma.de\n" + stream + "nachher@firma.de\n") << toFile;
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(testing::ReadFileBytes(target), "alt@firma.de\r\n");
  }
}

// With -o the list file stays exactly as it was, no temporary file is left beside it, and
// what was found goes to standard output, sorted when asked. One job: the signal then meets
// the read of the stream itself, so what the stream brought so far is found for certain.
TEST(LiveOutput, ASignalLeavesTheOutputFileAsItWas) {
  for (const bool sorted : {false, true}) {
    const TempDir temp;
    const std::string before = temp.WriteFile("vorher.txt", "zora@firma.de anna@firma.de\n");
    const std::string target = temp.WriteFile("liste.txt", "alte.liste@firma.de\r\n");
    ::chmod(target.c_str(), 0600);
    std::vector<std::string> arguments{"--jobs", "1", "-o", target, before, "-"};
    if (sorted) arguments.insert(arguments.begin(), "--sort");
    LiveScan scan(arguments);
    // More than a pipe holds: once written, the command is reading the stream.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "kunde" + std::to_string(i % 7) + "@strom.de\n";
    scan.Write(text);
    scan.Signal(SIGINT);
    const CommandRun run = scan.Finish(false);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(testing::ReadFileBytes(target), "alte.liste@firma.de\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"liste.txt", "vorher.txt"}));
    const std::string expectedStart = sorted ? "anna@firma.de\n" : "zora@firma.de\nanna@firma.de\n";
    EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart) << run.out;
    EXPECT_NE(run.out.find("kunde0@strom.de\n"), std::string::npos);
    EXPECT_EQ(run.err, "quorvex-scan: Abgebrochen (SIGINT); '" + target +
                           "' bleibt unverändert, die bis dahin gefundenen Adressen stehen auf der "
                           "Standardausgabe.\n");
  }
}

}  // namespace
}  // namespace quorvex
