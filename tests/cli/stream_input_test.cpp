// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Streams named on the command line: "-" reads standard input once, in its place among the
// paths; a pipe (as the shell's <(...) hands one over) and a FIFO are read to their end; in a
// folder walk a FIFO is still passed over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::RunSettings;
using testing::TempDir;

TEST(StreamInput, DashReadsStandardInputOnceInItsPlace) {
  const TempDir temp;
  const std::string file = temp.WriteFile("datei.txt", "aus.der.datei@firma.de");
  RunSettings settings;
  settings.input = "von.der.eingabe@firma.de aus.der.datei@firma.de";
  for (const std::string jobs : {"1", "3"}) {
    const CommandRun run = RunQuorvexScan({"--jobs", jobs, "--with-source", "-", file, "-"}, settings);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "von.der.eingabe@firma.de\t-\naus.der.datei@firma.de\t-\n") << jobs << " jobs";
    const CommandRun after = RunQuorvexScan({"--jobs", jobs, file, "-"}, settings);
    EXPECT_EQ(after.out, "aus.der.datei@firma.de\nvon.der.eingabe@firma.de\n") << jobs << " jobs";
  }
}

// Larger than any window, so that the stream is read in many of them; an address stands
// across the edges now and then.
TEST(StreamInput, PipesAndFifosNamedOnTheCommandLineAreReadToTheirEnd) {
  const TempDir temp;
  const std::string script = temp.WriteFile(
      "lauf.sh",
      "set -e\n"
      "mkfifo \"$1/fifo\"\n"
      "( for i in $(seq 1 40000); do printf 'Zeile %05d an kunde%d@firma.de, ' $i $((i % 977)); done > \"$1/fifo\" ) &\n"
      "\"$2\" --jobs 2 \"$1/fifo\" <(printf 'aus.der.pipe@firma.de') | sort | md5sum\n"
      "wait\n");
  const std::string reference = temp.WriteFile(
      "referenz.sh",
      "for i in $(seq 1 40000); do printf 'Zeile %05d an kunde%d@firma.de, ' $i $((i % 977)); done > \"$1/text\"\n"
      "printf 'aus.der.pipe@firma.de' > \"$1/pipe\"\n"
      "\"$2\" --jobs 1 \"$1/text\" \"$1/pipe\" | sort | md5sum\n");
  const std::string scan = QUORVEX_SCAN_BINARY;
  const auto run = [&](const std::string& which) {
    const std::string out = temp / (which + ".out");
    const std::string command = "bash '" + temp / which + "' '" + temp.Path().string() + "' '" + scan + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return testing::ReadFileBytes(out);
  };
  const std::string streamed = run("lauf.sh");
  EXPECT_EQ(streamed, run("referenz.sh"));
  EXPECT_NE(streamed.find(' '), std::string::npos);
}

TEST(StreamInput, AFifoInAWalkedFolderIsPassedOver) {
  const TempDir temp;
  temp.WriteFile("ordner/datei.txt", "im.ordner@firma.de");
  ASSERT_EQ(::mkfifo((temp / "ordner/fifo").c_str(), 0600), 0);
  const CommandRun run = RunQuorvexScan({temp / "ordner"});
  EXPECT_EQ(run.out, "im.ordner@firma.de\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
}  // namespace quorvex
