// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Every option of quorvex-scan in each of its spellings: "--name VALUE", "--name=VALUE" and the
// short form. "--name=" is an empty value and never takes the next argument, so no spelling
// can turn a path into the output file or into a filter text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

constexpr char kHelpHint[] = " (Hilfe: quorvex-scan --help)\n";

TEST(OptionSpelling, EachSpellingMeansTheSameAndNoneSwallowsAPath) {
  const TempDir temp;
  const std::string mailbox = temp.WriteFile("post.mbox", "From: anna@firma.de\n");
  const std::string other = temp.WriteFile("weitere.txt", "bert@werk.de\n");
  const std::string list = temp.WriteFile("liste", other + "\n");
  const std::string target = temp / "ausgabe.txt";
  const std::string both = "bert@werk.de\nanna@firma.de\n";  // in the order of the files
  const std::string emptyOutput =
      "quorvex-scan: Die Option --output erwartet einen Dateinamen, keinen leeren Text." + std::string(kHelpHint);
  const std::string deepTimeoutValue =
      "quorvex-scan: Die Option --deep-timeout erwartet eine ganze Zahl von Sekunden von 1 bis 86.400." +
      std::string(kHelpHint);
  const struct {
    std::vector<std::string> arguments;  // the two files follow
    std::string out;
    std::string err;
    int exitCode;
    std::string written = {};  // what the output file holds afterwards
  } cases[] = {
      {{"-o", ""}, "", emptyOutput, 2},
      {{"--output", ""}, "", emptyOutput, 2},
      {{"--output="}, "", emptyOutput, 2},
      {{"-o", target}, "", "", 0, "anna@firma.de\r\nbert@werk.de\r\n"},
      {{"--output", target}, "", "", 0, "anna@firma.de\r\nbert@werk.de\r\n"},
      {{"--output=" + target}, "", "", 0, "anna@firma.de\r\nbert@werk.de\r\n"},
      {{"-o" + target}, "", "", 0, "anna@firma.de\r\nbert@werk.de\r\n"},
      // An empty text filters nothing, as an empty box in the window.
      {{"--contains="}, both, "", 0},
      {{"--contains", ""}, both, "", 0},
      {{"--exclude="}, both, "", 0},
      {{"--exclude", ""}, both, "", 0},
      {{"--contains=werk"}, "bert@werk.de\n", "", 0},
      {{"--contains", "werk"}, "bert@werk.de\n", "", 0},
      {{"--exclude=werk"}, "anna@firma.de\n", "", 0},
      {{"--exclude", "werk"}, "anna@firma.de\n", "", 0},
      // Several: any of the texts to contain, none of those to exclude.
      {{"--contains", "werk", "--contains=firma"}, both, "", 0},
      {{"--contains=werk", "--contains", ""}, "bert@werk.de\n", "", 0},
      {{"--exclude", "werk", "--exclude=anna"}, "", "", 1},
      {{"--contains=de", "--exclude", "bert"}, "anna@firma.de\n", "", 0},
      {{"--files-from=" + list}, both, "", 0},
      {{"--files-from", list, "--files-from=" + list}, both, "", 0},
      {{"--files-from="}, "", "quorvex-scan: Die Pfadliste '' kann nicht gelesen werden: Der Ordner oder die Datei existiert nicht.\n", 2},
      {{"-j", "2"}, both, "", 0},
      {{"-j2"}, both, "", 0},
      {{"--jobs", "2"}, both, "", 0},
      {{"--jobs=2"}, both, "", 0},
      {{"-j", "300", "-j", "1"}, both, "", 0},  // the last one counts
      {{"--jobs="}, "", "quorvex-scan: Die Option --jobs erwartet eine ganze Zahl von 1 bis 256." + std::string(kHelpHint), 2},
      {{"-d"}, both, "", 0},
      {{"--deep"}, both, "", 0},
      {{"--deep=maybe"}, "", "quorvex-scan: Die Option --deep nimmt keinen Wert an." + std::string(kHelpHint), 2},
      {{"--sort="}, "", "quorvex-scan: Die Option --sort nimmt keinen Wert an." + std::string(kHelpHint), 2},
      {{"--deep", "--deep-timeout", "5"}, both, "", 0},
      {{"--deep", "--deep-timeout=86400"}, both, "", 0},
      {{"--deep-timeout=0"}, "", deepTimeoutValue, 2},
      {{"--deep-timeout", "86401"}, "", deepTimeoutValue, 2},
      {{"--deep-timeout=-5"}, "", deepTimeoutValue, 2},
      {{"--deep-timeout=2s"}, "", deepTimeoutValue, 2},
      {{"--deep-timeout="}, "", deepTimeoutValue, 2},
      {{"-q"}, both, "", 0},
      {{"--quiet"}, both, "", 0},
      {{"--hidden"}, both, "", 0},
      {{"--line-buffered"}, both, "", 0},
      {{"--no-progress"}, both, "", 0},
      {{"--sort"}, "anna@firma.de\nbert@werk.de\n", "", 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(other);
    arguments.push_back(mailbox);
    std::filesystem::remove(target);
    const CommandRun run = RunQuorvexScan(arguments);
    const std::string call = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.out, c.out) << call;
    EXPECT_EQ(run.err, c.err) << call;
    EXPECT_EQ(run.exitCode, c.exitCode) << call;
    EXPECT_EQ(testing::ReadFileBytes(mailbox), "From: anna@firma.de\n") << call;
    EXPECT_EQ(testing::ReadFileBytes(other), "bert@werk.de\n") << call;
    if (!c.written.empty()) EXPECT_EQ(testing::ReadFileBytes(target), c.written) << call;
  }
}

TEST(OptionSpelling, HelpAndVersionInBothForms) {
  for (const std::string option : {"-h", "--help"}) {
    const CommandRun run = RunQuorvexScan({option});
    EXPECT_EQ(run.out.rfind("Aufruf: quorvex-scan", 0), 0u) << option;
    EXPECT_EQ(run.exitCode, 0);
  }
  for (const std::string option : {"-V", "--version"}) {
    const CommandRun run = RunQuorvexScan({option});
    EXPECT_EQ(run.out.rfind("quorvex-scan ", 0), 0u) << option;
    EXPECT_EQ(run.exitCode, 0);
  }
}

}  // namespace
}  // namespace quorvex
