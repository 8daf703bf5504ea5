// quorvex-scan on trees at the limits (2,000 folders deep, deeper than any path, 200,000 files
// in one folder) and on entries whose permissions refuse it. The walk keeps its order on a
// small stack, what cannot be reached or read is named in German on standard error, the
// exit status is 2, and everything else is still found.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "fault_matrix_command.h"
#include "temp_dir.h"
#include "util/file_io.h"

namespace quorvex {
namespace {

using testing::AsTheCommandReports;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::SortedMessages;
using testing::TempDir;

// The command and its threads get this much stack; a walk that recursed per level would not.
testing::ChildSettings SmallStack(int seconds) {
  testing::ChildSettings settings;
  settings.timeout = std::chrono::seconds(seconds);
  settings.prepare = [] {
    rlimit limit{};
    ::getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = 1024 * 1024;
    return ::setrlimit(RLIMIT_STACK, &limit) == 0;
  };
  return settings;
}

void WriteFileAt(int folderFd, const std::string& name, const std::string& contents) {
  const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + name);
  testing::WriteAll(fd, contents);
  ::close(fd);
}

// A chain of folders called name, made by handle; every folder whose level is a multiple of
// every holds "f.txt" with the address "<tag><level>@beispiel.de". Returns the paths.
std::vector<std::string> MakeChain(const std::string& base, const std::string& name, int depth, int every,
                                   const std::string& tag) {
  std::vector<std::string> files;
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = base;
  for (int level = 1; level <= depth; ++level) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = inner;
    path += "/" + name;
    if (level % every == 0) {
      WriteFileAt(fd, "f.txt", tag + std::to_string(level) + "@beispiel.de\n");
      files.push_back(path + "/f.txt");
    }
  }
  ::close(fd);
  return files;
}

void RemoveTreeAt(int parentFd, const char* name) {
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ::unlinkat(parentFd, name, 0);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string child = entry->d_name;
    if (child != "." && child != "..") names.push_back(child);
  }
  for (const std::string& child : names) RemoveTreeAt(::dirfd(dir), child.c_str());
  ::closedir(dir);
  ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

TEST(FaultMatrixCommand, TwoThousandFoldersDeepArePrintedLevelByLevel) {
  const TempDir temp;
  temp.WriteFile("tief/f.txt", "tiefe0@beispiel.de\n");
  const std::vector<std::string> files = MakeChain(temp / "tief", "d", 2000, 100, "tiefe");
  if (files.back().size() >= PATH_MAX) GTEST_SKIP() << "the temporary folder is too deep for 2,000 levels";
  std::string expected;
  for (int level = 0; level <= 2000; level += 100) expected += "tiefe" + std::to_string(level) + "@beispiel.de\n";

  const ScanRun run = RunScanInChild({temp / "tief"}, SmallStack(120));
  ASSERT_FALSE(run.child.timedOut);
  EXPECT_EQ(run.child.signal, 0) << "quorvex-scan died (stack overflow?)";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
}

TEST(FaultMatrixCommand, DeeperThanAnyPathWarnsWhereTheTreeGoesOutOfReach) {
  const TempDir temp;
  const std::string name(100, 'n');
  temp.MakeFolder("lang");
  const std::vector<std::string> files = MakeChain(temp / "lang", name, PATH_MAX / 100 + 5, 1, "ebene");
  const std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  const ScanRun run = RunScanInChild({temp / "lang", after}, SmallStack(60));
  const int base = ::open((temp / "lang").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RemoveTreeAt(base, name.c_str());
  ::close(base);

  ASSERT_FALSE(run.child.timedOut);
  std::string expected;
  for (std::size_t level = 1; level <= files.size() && files[level - 1].size() < PATH_MAX; ++level) {
    expected += "ebene" + std::to_string(level) + "@beispiel.de\n";
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(run.out, expected + "danach@beispiel.de\n");
  const std::string warning = "quorvex-scan: Warnung: Der Pfad '" + temp / "lang/" + name;
  EXPECT_EQ(run.err.rfind(warning, 0), 0u) << run.err.substr(0, 300);
  EXPECT_NE(run.err.find("' ist zu lang und wird übersprungen.\n"), std::string::npos);
  EXPECT_EQ(run.ExitCode(), 2);
}

TEST(FaultMatrixCommand, TwoHundredThousandFilesInOneFolderComeOutInListingOrder) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("viele");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 200000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%06d", i);
    WriteFileAt(fd, name, i % 1000 == 0 ? std::string(name) + "@beispiel.de\n" : std::string());
  }
  ::close(fd);
  std::string expected;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name[0] != '.' && std::stoi(name.substr(1)) % 1000 == 0) expected += name + "@beispiel.de\n";
  }
  ::closedir(dir);

  const ScanRun run = RunScanInChild({folder}, SmallStack(240));
  ASSERT_FALSE(run.child.timedOut);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.ExitCode(), 0);
}

// D/offen.txt readable; D/gesperrt.txt without any permission; D/zu a folder without any
// permission; D/nurlesen a folder that can be listed but not entered.
struct LockedTree {
  TempDir temp;
  std::string folder = temp.MakeFolder("D");
  std::string open = temp.WriteFile("D/offen.txt", "offen@beispiel.de\n");
  std::string locked = temp.WriteFile("D/gesperrt.txt", "gesperrt@beispiel.de\n");
  std::string lockedFolder = temp.MakeFolder("D/zu");
  std::string hidden = temp.WriteFile("D/zu/geheim.txt", "geheim@beispiel.de\n");
  std::string listOnly = temp.MakeFolder("D/nurlesen");
  std::string behindListOnly = temp.WriteFile("D/nurlesen/x.txt", "hinter@beispiel.de\n");
  std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  LockedTree() {
    ::chmod(temp.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    for (const std::string& file : {open, after, hidden, behindListOnly}) ::chmod(file.c_str(), 0644);
    ::chmod(locked.c_str(), 0);
    ::chmod(lockedFolder.c_str(), 0);
    ::chmod(listOnly.c_str(), 0444);
  }
};

testing::ChildSettings WithoutRoot() {
  testing::ChildSettings settings;
  settings.privileges = testing::Privileges::Nobody;
  settings.timeout = std::chrono::seconds(60);
  return settings;
}

// The command's words for a file it could not read and skipped.
std::string ReadFailureLine(const std::string& path, int errorNumber) {
  return "quorvex-scan: Die Datei " + path +
         " konnte nicht eingelesen werden. Ggf. ist sie zurzeit von einer anderen Applikation geöffnet.\nGrund: " +
         DescribeErrorNumber(errorNumber) + " Die Datei wird ausgelassen.\n";
}

std::string FolderWarning(const std::string& path, int errorNumber) {
  return "quorvex-scan: Warnung: Das Verzeichnis '" + path + "' kann nicht gelesen werden und wird übersprungen.\n" +
         DescribeErrorNumber(errorNumber) + "\n";
}

TEST(FaultMatrixCommand, RefusedEntriesInAFolderAreNamedInGermanAndTheRestIsFound) {
  const LockedTree tree;
  const ScanRun run = RunScanInChild({"--sort", tree.folder, tree.after}, WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(run.out, "danach@beispiel.de\noffen@beispiel.de\n");
  std::vector<std::string> expected{ReadFailureLine(tree.locked, EACCES), ReadFailureLine(tree.behindListOnly, EACCES),
                                    FolderWarning(tree.lockedFolder, EACCES)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedMessages(run.err), expected);
  EXPECT_EQ(run.ExitCode(), 2);
}

TEST(FaultMatrixCommand, RefusedPathsGivenDirectlyAreNamedInGerman) {
  const LockedTree tree;
  const ScanRun run = RunScanInChild({tree.locked, tree.lockedFolder, tree.hidden, tree.after}, WithoutRoot());
  if (run.child.unsupported) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(run.out, "danach@beispiel.de\n");
  EXPECT_EQ(run.err, ReadFailureLine(tree.locked, EACCES) + FolderWarning(tree.lockedFolder, EACCES) +
                         AsTheCommandReports(PathUnreadableMessage(tree.hidden)));
  EXPECT_EQ(run.ExitCode(), 2);
}

}  // namespace
}  // namespace quorvex
