// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_matrix_trees.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::RemoveTreeAt;
using testing::TempDir;

// The names of a folder in the order the system lists them, "." and ".." left out.
std::vector<std::string> ListingOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("cannot list " + folder);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// The walk order stated recursively, over the real listing order: the folder's files as
// listed, then each subfolder completely, last-listed first.
void AppendExpectedWalk(const std::string& folder, std::vector<std::string>& out) {
  std::vector<std::string> subfolders;
  for (const std::string& name : ListingOrder(folder)) {
    if (name.front() == '.' || name.find('?') != std::string::npos) continue;
    const std::string child = folder + "/" + name;
    if (fs::is_directory(child)) {
      subfolders.push_back(child);
    } else {
      out.push_back(child);
    }
  }
  for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) AppendExpectedWalk(*it, out);
}

struct Recorded {
  std::vector<WalkProblem> problems;
  WalkHooks Hooks() {
    return WalkHooks{[this](const WalkProblem& problem) { problems.push_back(problem); }, {}};
  }
};

std::vector<std::string> Walk(const std::string& folder, Recorded& recorded) {
  std::vector<std::string> files;
  CollectFiles(folder, true, files, recorded.Hooks());
  return files;
}

// The example tree of the drop text: D holds b.txt, Sub1, a.txt, Sub2, .profile and x?y.txt;
// Sub1 holds c.txt, Sub2 holds d.txt and Sub3, Sub3 holds e.txt.
std::string MakeExampleTree(const TempDir& temp) {
  for (const char* file : {"D/b.txt", "D/Sub1/c.txt", "D/a.txt", "D/Sub2/d.txt", "D/Sub2/Sub3/e.txt",
                           "D/.profile", "D/x?y.txt"}) {
    temp.WriteFile(file, "x");
  }
  return temp / "D";
}

TEST(CollectFiles, ExampleTreeGivesFilesFirstThenSubfoldersLastListedFirst) {
  const TempDir temp;
  const std::string root = MakeExampleTree(temp);
  Recorded recorded;
  std::vector<std::string> expected;
  AppendExpectedWalk(root, expected);

  EXPECT_EQ(Walk(root, recorded), expected);
  EXPECT_TRUE(recorded.problems.empty());
  // The five files of the example, whatever order the system lists them in.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{root + "/Sub1/c.txt", root + "/Sub2/Sub3/e.txt",
                                              root + "/Sub2/d.txt", root + "/a.txt", root + "/b.txt"}));
}

// The rule must hold for many listing orders, not just the one a small folder happens to get.
TEST(CollectFiles, WideTreeFollowsTheRuleForAnyListingOrder) {
  const TempDir temp;
  for (int folder = 0; folder < 12; ++folder) {
    const std::string name = "W/f" + std::to_string(folder);
    for (int file = 0; file < 5; ++file) temp.WriteFile(name + "/n" + std::to_string(file), "x");
    temp.WriteFile(name + "/deeper/leaf", "x");
    temp.WriteFile("W/top" + std::to_string(folder), "x");
  }
  Recorded recorded;
  std::vector<std::string> expected;
  AppendExpectedWalk(temp / "W", expected);
  EXPECT_EQ(Walk(temp / "W", recorded), expected);
}

TEST(CollectFiles, NewListFlagDecidesWhetherTheListIsEmptiedFirst) {
  const TempDir temp;
  const std::string file = temp.WriteFile("F/only.txt", "x");
  std::vector<std::string> files{"earlier"};
  CollectFiles(temp / "F", false, files);
  EXPECT_EQ(files, (std::vector<std::string>{"earlier", file}));
  CollectFiles(temp / "F", true, files);
  EXPECT_EQ(files, (std::vector<std::string>{file}));
}

TEST(FolderPrefix, AddsASeparatorOnlyWhenMissing) {
  const struct {
    const char* folder;
    const char* prefix;
  } cases[] = {
      {"/", "/"},
      {"/home/anna", "/home/anna/"},
      {"/home/anna/", "/home/anna/"},
      {"relative", "relative/"},
      {"", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderPrefix(c.folder), c.prefix) << c.folder;
}

TEST(CollectFiles, FolderGivenWithTrailingSeparatorGivesNoDoubleSeparator) {
  const TempDir temp;
  temp.WriteFile("F/a.txt", "x");
  std::vector<std::string> files;
  CollectFiles(temp / "F/", true, files);
  EXPECT_EQ(files, (std::vector<std::string>{temp / "F/a.txt"}));
}

TEST(CollectFiles, DotNamesAndQuestionMarkNamesArePassedOverSilently) {
  const TempDir temp;
  temp.WriteFile("D/.profile", "x");
  temp.WriteFile("D/.cache/inside.txt", "x");
  temp.WriteFile("D/.cache/deeper/more.txt", "x");
  temp.WriteFile("D/x?y.txt", "x");
  temp.WriteFile("D/q?dir/inside.txt", "x");
  temp.WriteFile("D/ok.txt", "x");
  temp.WriteFile("D/sub/a.b.txt", "x");  // a dot inside a name is fine
  Recorded recorded;
  std::vector<std::string> files = Walk(temp / "D", recorded);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{temp / "D/ok.txt", temp / "D/sub/a.b.txt"}));
  EXPECT_TRUE(recorded.problems.empty());
}

TEST(CollectFiles, HiddenAndReadOnlyEntriesAreCollected) {
  const TempDir temp;
  const std::string readOnly = temp.WriteFile("D/locked.txt", "x");
  ::chmod(readOnly.c_str(), 0444);
  temp.WriteFile("D/.hidden", "locked.txt\n");  // the desktop's hidden list is the reader's business
  Recorded recorded;
  EXPECT_EQ(Walk(temp / "D", recorded), (std::vector<std::string>{readOnly}));
}

// A walk that opened its entries would hang on a pipe nobody writes to.
TEST(CollectFiles, PipesAreCollectedWithoutBeingOpened) {
  const TempDir temp;
  temp.MakeFolder("D");
  ASSERT_EQ(::mkfifo((temp / "D/pipe").c_str(), 0600), 0);
  Recorded recorded;
  EXPECT_EQ(Walk(temp / "D", recorded), (std::vector<std::string>{temp / "D/pipe"}));
}

TEST(CollectFiles, LinkBackToAnAncestorEndsAndWalksEveryFolderOnce) {
  const TempDir temp;
  temp.WriteFile("D/top.txt", "x");
  temp.WriteFile("D/a/inner.txt", "x");
  fs::create_directory_symlink(temp / "D", temp / "D/a/loop");
  fs::create_directory_symlink("..", temp / "D/a/up");
  Recorded recorded;
  std::vector<std::string> files = Walk(temp / "D", recorded);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{temp / "D/a/inner.txt", temp / "D/top.txt"}));
  EXPECT_TRUE(recorded.problems.empty());
}

TEST(CollectFiles, LinksToFilesAndFoldersAreFollowed) {
  const TempDir temp;
  const std::string target = temp.WriteFile("elsewhere/data/mail.txt", "x");
  temp.MakeFolder("D");
  fs::create_symlink(target, temp / "D/file-link");
  fs::create_directory_symlink(temp / "elsewhere/data", temp / "D/folder-link");
  Recorded recorded;
  std::vector<std::string> files = Walk(temp / "D", recorded);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{temp / "D/file-link", temp / "D/folder-link/mail.txt"}));
}

// Only what the listing itself calls a regular file may be opened without a look first:
// a link could lead to a device, and a pipe must never be opened.
TEST(CollectFiles, NotesWhichFilesTheListingCalledRegular) {
  const TempDir temp;
  const std::string target = temp.WriteFile("elsewhere/mail.txt", "x");
  const std::string plain = temp.WriteFile("D/plain.txt", "x");
  fs::create_symlink(target, temp / "D/file-link");
  ASSERT_EQ(::mkfifo((temp / "D/pipe").c_str(), 0600), 0);
  temp.WriteFile("D/sub/inner.txt", "x");

  std::vector<std::string> files{"from before"};
  std::vector<bool> listedRegular{true};
  WalkHooks hooks;
  hooks.listedRegular = &listedRegular;
  CollectFiles(temp / "D", true, files, hooks);
  ASSERT_EQ(listedRegular.size(), files.size()) << "one flag per file, the old ones gone with the old list";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool regular = files[i] == plain || files[i] == temp / "D/sub/inner.txt";
    EXPECT_EQ(listedRegular[i], regular) << files[i];
  }

  // Appending keeps the flags beside their files.
  CollectFiles(temp / "elsewhere", false, files, hooks);
  ASSERT_EQ(listedRegular.size(), files.size());
  EXPECT_EQ(files.back(), target);
  EXPECT_TRUE(listedRegular.back());
}

TEST(CollectFiles, DanglingLinkIsReportedAndSkipped) {
  const TempDir temp;
  const std::string kept = temp.WriteFile("D/kept.txt", "x");
  fs::create_symlink(temp / "D/nowhere", temp / "D/broken");
  Recorded recorded;
  EXPECT_EQ(Walk(temp / "D", recorded), (std::vector<std::string>{kept}));
  ASSERT_EQ(recorded.problems.size(), 1u);
  EXPECT_EQ(recorded.problems[0].kind, WalkProblemKind::EntryUnreadable);
  EXPECT_EQ(recorded.problems[0].path, temp / "D/broken");
  EXPECT_EQ(recorded.problems[0].errorNumber, ENOENT);
}

TEST(CollectFiles, DroppedFolderThatCannotBeListedIsReported) {
  const TempDir temp;
  const std::string file = temp.WriteFile("plain.txt", "x");
  const struct {
    std::string folder;
    int errorNumber;
  } cases[] = {{temp / "missing", ENOENT}, {file, ENOTDIR}};
  for (const auto& c : cases) {
    Recorded recorded;
    std::vector<std::string> files{"stale"};
    CollectFiles(c.folder, true, files, recorded.Hooks());
    EXPECT_TRUE(files.empty()) << c.folder;
    ASSERT_EQ(recorded.problems.size(), 1u) << c.folder;
    EXPECT_EQ(recorded.problems[0].kind, WalkProblemKind::FolderUnlistable);
    EXPECT_EQ(recorded.problems[0].path, c.folder);
    EXPECT_EQ(recorded.problems[0].errorNumber, c.errorNumber);
  }
}

// Permissions do not stop root, so the walk runs in a child that gives up root first. The
// child writes one line per result: "F path" for a file, "P kind errno path" for a problem.
TEST(CollectFiles, SubfolderThatCannotBeListedIsReportedAndTheWalkGoesOn) {
  const TempDir temp;
  const std::string kept = temp.WriteFile("D/open/kept.txt", "x");
  temp.WriteFile("D/locked/secret.txt", "x");
  ::chmod(temp.Path().c_str(), 0755);
  for (const char* folder : {"D", "D/open"}) ::chmod((temp / folder).c_str(), 0755);
  ::chmod(kept.c_str(), 0644);
  ::chmod((temp / "D/locked").c_str(), 0);

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    std::string report;
    std::vector<std::string> files;
    WalkHooks hooks;
    hooks.reportProblem = [&report](const WalkProblem& problem) {
      report += "P " + std::to_string(static_cast<int>(problem.kind)) + " " +
                std::to_string(problem.errorNumber) + " " + problem.path + "\n";
    };
    CollectFiles(temp / "D", true, files, hooks);
    for (const std::string& file : files) report += "F " + file + "\n";
    const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::string unlistable = "P " + std::to_string(static_cast<int>(WalkProblemKind::FolderUnlistable)) +
                                 " " + std::to_string(EACCES) + " " + (temp / "D/locked") + "\n";
  EXPECT_NE(report.find(unlistable), std::string::npos) << report;
  EXPECT_NE(report.find("F " + kept + "\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("secret"), std::string::npos) << report;
}

// Creates a chain of nested folders by handle, so the chain may grow longer than any path
// the system accepts. Returns the handle of the innermost folder.
int MakeChain(const std::string& base, const std::string& name, int depth) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < depth && fd >= 0; ++level) {
    int inner = -1;
    if (::mkdirat(fd, name.c_str(), 0755) == 0) inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = inner;
  }
  return fd;
}

void WriteFileAt(int folderFd, const char* name) {
  const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "x", 1), 1);
  ::close(fd);
}

TEST(CollectFiles, TreeTwoThousandFoldersDeepIsWalkedWithoutRecursion) {
  const TempDir temp;
  const std::string top = temp.WriteFile("deep/top.txt", "x");
  const int depth = 2000;
  const int innermost = MakeChain(temp / "deep", "d", depth);
  ASSERT_GE(innermost, 0);
  WriteFileAt(innermost, "bottom.txt");
  ::close(innermost);
  std::string bottom = temp / "deep";
  for (int level = 0; level < depth; ++level) bottom += "/d";
  bottom += "/bottom.txt";
  if (bottom.size() >= PATH_MAX) GTEST_SKIP() << "temporary folder too deep for this test";

  Recorded recorded;
  EXPECT_EQ(Walk(temp / "deep", recorded), (std::vector<std::string>{top, bottom}));
  EXPECT_TRUE(recorded.problems.empty());
}

TEST(CollectFiles, PathLongerThanTheSystemCanOpenIsReportedNotFatal) {
  const TempDir temp;
  const std::string top = temp.WriteFile("long/top.txt", "x");
  const std::string name(200, 'n');
  const int innermost = MakeChain(temp / "long", name, PATH_MAX / 200 + 2);
  ASSERT_GE(innermost, 0);
  WriteFileAt(innermost, "unreachable.txt");
  ::close(innermost);

  Recorded recorded;
  const std::vector<std::string> files = Walk(temp / "long", recorded);
  const int longFd = ::open((temp / "long").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RemoveTreeAt(longFd, name.c_str());
  ::close(longFd);

  EXPECT_EQ(files, (std::vector<std::string>{top}));
  ASSERT_EQ(recorded.problems.size(), 1u);
  EXPECT_EQ(recorded.problems[0].kind, WalkProblemKind::PathTooLong);
  EXPECT_GE(recorded.problems[0].path.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(recorded.problems[0].path.rfind(temp / "long/" + name, 0), 0u);
}

TEST(CollectFiles, KeepGoingIsAskedAfterEachFolderAndFalseEndsTheWalk) {
  const TempDir temp;
  const std::string top = temp.WriteFile("D/top.txt", "x");
  temp.WriteFile("D/s1/a.txt", "x");
  temp.WriteFile("D/s2/b.txt", "x");

  int asked = 0;
  std::vector<std::string> files;
  CollectFiles(temp / "D", true, files, WalkHooks{{}, [&asked] { return ++asked != 1000; }});
  EXPECT_EQ(asked, 3);  // one question per listed folder
  EXPECT_EQ(files.size(), 3u);

  asked = 0;
  CollectFiles(temp / "D", true, files, WalkHooks{{}, [&asked] { return ++asked != 1; }});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(files, (std::vector<std::string>{top}));
}

}  // namespace
}  // namespace quorvex
