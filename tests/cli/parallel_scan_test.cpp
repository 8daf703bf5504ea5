// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan with several jobs against one job: byte for byte the same output, whatever the
// tree; and the progress line on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "run_command.h"
#include "temp_dir.h"
#include "util/amount_text.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

// Runs the command with the given arguments once per job count and expects the same
// standard output, exit status and written list file each time.
void ExpectSameForAllJobCounts(const TempDir& temp, const std::vector<std::string>& arguments, bool withListFile) {
  // The one-job run sets these; every later job count is held to them.
  std::string expectedOut, expectedFile;
  int expectedExit = -1;
  // "1" comes first so that its run fills the expected values before any other count is compared.
  for (const std::string jobs : {"1", "2", "3", "8"}) {
    // Each job count writes its own list file, so a file left by an earlier count cannot pass for
    // this count's output.
    const std::string listFile = temp / ("liste-" + jobs + ".txt");
    std::vector<std::string> call{"--jobs", jobs};
    if (withListFile) call.insert(call.end(), {"-o", listFile});
    call.insert(call.end(), arguments.begin(), arguments.end());
    const CommandRun run = RunQuorvexScan(call);
    const std::string file = withListFile ? testing::ReadFileBytes(listFile) : "";
    if (jobs == "1") {
      expectedOut = run.out;
      expectedFile = file;
      expectedExit = run.exitCode;
      // Without this check, runs that all found nothing would match trivially.
      EXPECT_FALSE(run.out.empty() && file.empty()) << "nothing found at all: " << ::testing::PrintToString(arguments);
      continue;
    }
    EXPECT_EQ(run.out, expectedOut) << jobs << " jobs: " << ::testing::PrintToString(arguments);
    EXPECT_EQ(file, expectedFile) << jobs << " jobs: " << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.exitCode, expectedExit) << jobs << " jobs";
  }
}

TEST(ParallelScan, HandMadeTreeGivesTheSameOutputForEveryJobCount) {
  const TempDir temp;
  const std::string single = temp.WriteFile("einzeln.txt", "Zora@Beispiel.DE anna@firma.com\n");
  for (int i = 0; i < 150; ++i) {
    std::string text = "From: kunde" + std::to_string(i) + "@beispiel.de\nTo: anna@firma.com\n";
    // Every ninth mail gets a 70000-byte run of 'x' before "@gross.de", an address far longer than
    // a usual line.
    if (i % 9 == 0) text += std::string(70000, 'x') + "@gross.de\n";
    // This replaces the whole text and comes after the line above, so for i = 0, 45, 90 and 135
    // the long address is gone too.
    if (i % 5 == 0) text = "kein Zeichen\n";
    // The mails are spread over six subfolders by i % 6, so folders hold files of mixed kinds.
    temp.WriteFile("Baum/" + std::to_string(i % 6) + "/mail" + std::to_string(i) + ".eml", text);
  }
  temp.WriteFile("Baum/.hidden", "geheim.txt\n");
  temp.WriteFile("Baum/geheim.txt", "geheim@beispiel.de");
  // The missing path and the file named twice make the exit status and any message part of what
  // must match across job counts.
  const std::vector<std::string> drop{single, temp / "Baum", temp / "fehlt", single};
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--sort"}, {"--contains", "firma"}, {"--exclude", "kunde1"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), drop.begin(), drop.end());
    ExpectSameForAllJobCounts(temp, arguments, false);
    ExpectSameForAllJobCounts(temp, arguments, true);
  }
}

TEST(ParallelScan, GeneratedCorpusGivesTheSameOutputForEveryJobCount) {
  const TempDir temp;
  const std::string tree = temp / "korpus";
  // The corpus script's own output is thrown away; only its exit status is checked below.
  const std::string command = "python3 '" QUORVEX_SOURCE_DIR "/bench/make-corpus' --quick '" + tree + "' > /dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, so it is decoded like a waitpid result.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make-corpus failed: " << command;
  ExpectSameForAllJobCounts(temp, {tree}, false);
  ExpectSameForAllJobCounts(temp, {"--csv", "--sort", tree}, true);
}

TEST(ParallelScan, JobsMustBeAWholeNumberInRange) {
  // Zero, a negative, a word, trailing letters, one past the upper bound and the empty string must
  // all give the same message.
  for (const std::string value : {"0", "-1", "zwei", "3x", "257", ""}) {
    const CommandRun run = RunQuorvexScan({"--jobs", value, "."});
    EXPECT_EQ(run.exitCode, 2) << value;
    EXPECT_EQ(run.err,
              "quorvex-scan: Die Option --jobs erwartet eine ganze Zahl von 1 bis 256. (Hilfe: quorvex-scan --help)\n")
        << value;
  }
}

TEST(ParallelScan, ProgressLineIsDrawnOnStandardErrorAndClearedAtTheEnd) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.txt", "anna@firma.com\n");
  // --progress draws the line even though standard error here is a captured pipe, not a terminal.
  const CommandRun shown = RunQuorvexScan({"--progress", file});
  EXPECT_EQ(shown.out, "anna@firma.com\n");
  EXPECT_NE(shown.err.find("\rquorvex-scan: 1 von 1 Dateien, 15 B von 15 B\x1b[K"), std::string::npos)
      << ::testing::PrintToString(shown.err);
  // The four bytes are the carriage return and the three-byte erase sequence.
  EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\x1b[K") << "the line must be taken away at the end";

  // The last of the two options counts; standard error that is no terminal gets no line.
  EXPECT_EQ(RunQuorvexScan({"--progress", "--no-progress", file}).err, "");
  EXPECT_EQ(RunQuorvexScan({file}).err, "");

  // A message clears the line before it is written, so it starts at the left edge.
  const CommandRun withMessage = RunQuorvexScan({"--progress", file, temp / "fehlt", file});
  const std::size_t message = withMessage.err.find("quorvex-scan: Auf die Datei");
  ASSERT_NE(message, std::string::npos) << withMessage.err;
  // The four bytes just before the message must be that carriage return and erase sequence.
  EXPECT_EQ(withMessage.err.substr(message - 4, 4), "\r\x1b[K");
}

TEST(ProgressText, NumbersAndAmountsInGermanForm) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } amounts[] = {
      {0, "0 B"},           {999, "999 B"},         {1000, "1,0 kB"},      {1549, "1,5 kB"},
      {999949, "999,9 kB"}, {999950, "1,0 MB"},     {512300000, "512,3 MB"}, {4294967296, "4,3 GB"},
      {1234567890123456, "1,2 PB"}, {UINT64_MAX, "18.446,7 PB"},
  };
  // Amounts use decimal units with one decimal and a comma: 1549 gives "1,5 kB", while 999950
  // would round to "1000,0 kB" and so moves up to "1,0 MB"; above the petabyte, the whole part is
  // grouped with dots.
  for (const auto& a : amounts) EXPECT_EQ(AmountText(a.bytes), a.text) << a.bytes;
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(100000), "100.000");
  EXPECT_EQ(GroupedNumber(1234567), "1.234.567");
  // The four fields are files done, files in all, bytes done and bytes in all.
  EXPECT_EQ(cli::ProgressText({1234, 100000, 12300000, 512000000}), "1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB");
}

}  // namespace
}  // namespace quorvex
