// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// What -o does to a file that exists: its replacement keeps the file's mode, owner and group;
// a file the run also reads, or one with further hard links, is refused before anything is
// read. A new file gets the mode the umask gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::RunSettings;
using testing::TempDir;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// A folder that user nobody owns, so the command runs there as an ordinary user would.
struct NobodysFolder {
  TempDir temp;
  std::string folder = temp.MakeFolder("nobody");
  NobodysFolder() {
    ::chmod(temp.Path().c_str(), 0755);
    EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
  }
  std::string File(const std::string& name, const std::string& contents, mode_t mode) const {
    const std::string path = temp.WriteFile("nobody/" + name, contents);
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
};

TEST(OutputFileSafety, AReplacedFileKeepsItsModeAsAnOrdinaryUser) {
  const NobodysFolder place;
  const std::string input = place.File("post.txt", "anna@firma.de\n", 0644);
  RunSettings asNobody;
  asNobody.withoutRoot = true;
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0444}}) {
    const std::string target = place.File("liste.txt", "geheim\n", mode);
    const CommandRun run = RunQuorvexScan({"-o", target, input}, asNobody);
    ASSERT_NE(run.exitCode, 125) << "cannot give up root here";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::ReadFileBytes(target), "anna@firma.de\r\n");
    EXPECT_EQ(StatOf(target).st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(StatOf(target).st_uid, kNobody);
  }
  // A new file: 0666 less the umask.
  const mode_t before = ::umask(027);
  const std::string fresh = place.folder + "/neu.txt";
  const CommandRun run = RunQuorvexScan({"-o", fresh, input}, asNobody);
  ::umask(before);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StatOf(fresh).st_mode & 07777, 0640u);
}

TEST(OutputFileSafety, AReplacedFileKeepsItsOwnerAndGroupWherePermitted) {
  const TempDir temp;
  const std::string input = temp.WriteFile("post.txt", "anna@firma.de\n");
  const std::string target = temp.WriteFile("liste.txt", "alt\n");
  ASSERT_EQ(::chown(target.c_str(), kNobody, 4321), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
  const CommandRun run = RunQuorvexScan({"-o", target, input});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const struct stat info = StatOf(target);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, 4321u);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// Refused with status 2 before anything is read: the inputs stay, and so does the file.
TEST(OutputFileSafety, AFileTheRunReadsOrThatHasMoreNamesIsRefused) {
  const TempDir temp;
  const std::string mailbox = temp.WriteFile("Mail/post.mbox", "From: anna@firma.de\n");
  const std::string hidden = temp.WriteFile("Mail/.liste.txt", "alt\n");
  const std::string other = temp.WriteFile("weitere.txt", "bert@werk.de\n");
  const std::string linked = temp.WriteFile("verknuepft.txt", "alt\n");
  std::filesystem::create_hard_link(linked, temp / "zweiter-name.txt");
  std::filesystem::create_symlink(mailbox, temp / "zeiger.mbox");
  const std::string list = temp.WriteFile("liste", other + "\n" + mailbox + "\n");
  const std::string isInput = "' wird auch durchsucht; sie wird nicht ersetzt.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string target;
    std::string err;  // after "quorvex-scan: Die Ausgabedatei '<target>"
  } cases[] = {
      {{other, mailbox}, mailbox, isInput},
      {{other, temp / "zeiger.mbox"}, mailbox, isInput},      // the input through a link
      {{other, mailbox}, temp / "zeiger.mbox", isInput},      // the output through a link
      {{other, temp / "Mail"}, mailbox, isInput},             // inside a walked folder
      {{other, temp.Path().string()}, mailbox, isInput},      // further down
      {{"--files-from", list}, mailbox, isInput},
      {{"--hidden", other, temp / "Mail"}, hidden, isInput},  // walked only with --hidden
      {{other}, linked,
       "' hat weitere harte Verknüpfungen (2 Namen); sie wird nicht ersetzt, weil die anderen Namen "
       "sonst den alten Inhalt behielten. Bitte eine andere Datei angeben oder mit > umleiten.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"-o", c.target};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandRun run = RunQuorvexScan(arguments);
    const std::string call = ::testing::PrintToString(arguments);
    EXPECT_EQ(run.err, "quorvex-scan: Die Ausgabedatei '" + c.target + c.err) << call;
    EXPECT_EQ(run.out, "") << call;
    EXPECT_EQ(run.exitCode, 2) << call;
    EXPECT_EQ(testing::ReadFileBytes(mailbox), "From: anna@firma.de\n") << call;
    EXPECT_EQ(testing::ReadFileBytes(hidden), "alt\n") << call;
    EXPECT_EQ(testing::ReadFileBytes(linked), "alt\n") << call;
    EXPECT_EQ(testing::ReadFileBytes(temp / "zweiter-name.txt"), "alt\n") << call;
  }
  // A hidden file in a folder walked without --hidden is no input: it may be the list.
  const CommandRun allowed = RunQuorvexScan({"-o", hidden, temp / "Mail"});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
  EXPECT_EQ(testing::ReadFileBytes(hidden), "anna@firma.de\r\n");
}

}  // namespace
}  // namespace quorvex
