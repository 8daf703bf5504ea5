// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using quorvex::testing::ReadFileBytes;
using quorvex::testing::TempDir;
namespace fs = std::filesystem;

constexpr int kUntouched = 4711;

std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string MakeFifo(const TempDir& dir, std::string_view name) { return testing::MakeFifoAt(dir / name); }

std::string MakeSocket(const TempDir& dir, std::string_view name) { return testing::MakeSocketAt(dir / name); }

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t OpenDescriptorCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("stat " + path);
  return info.st_mode & 07777;
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// ---------------------------------------------------------------- FileExists

TEST(FileExists, OnlyRegularVisibleFilesAreOrdinary) {
  TempDir dir;
  const std::string file = dir.WriteFile("liste.txt", "x");
  const std::string folder = dir.MakeFolder("ordner");
  fs::create_symlink(file, dir / "link-auf-datei");
  fs::create_symlink(folder, dir / "link-auf-ordner");
  fs::create_symlink(dir / "fehlt", dir / "toter-link");

  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {file, true},
      {dir / "link-auf-datei", true},
      {dir.WriteFile(".profile", "x"), true},  // a leading dot does not hide on its own
      {folder, false},
      {dir / "link-auf-ordner", false},
      {dir / "toter-link", false},
      {dir / "fehlt", false},
      {MakeFifo(dir, "pipe"), false},
      {MakeSocket(dir, "sock"), false},
      {"/dev/null", false},
      {file + "/", false},
      {"", false},
      // A C path ends at NUL, so this would otherwise test "liste.txt".
      {file + std::string(1, '\0') + "x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST(FileExists, NamesListedInDotHiddenAreHidden) {
  TempDir dir;
  dir.WriteFile(".hidden", "geheim.txt\r\nmeine liste.txt\n\nliste\n");
  EXPECT_FALSE(FileExists(dir.WriteFile("geheim.txt", "x")));
  EXPECT_FALSE(FileExists(dir.WriteFile("meine liste.txt", "x")));
  // Whole names only: neither a prefix nor a name from another folder hides a file.
  EXPECT_TRUE(FileExists(dir.WriteFile("liste.txt", "x")));
  EXPECT_TRUE(FileExists(dir.WriteFile("unter/geheim.txt", "x")));
  EXPECT_TRUE(FileExists(dir / ".hidden"));
}

// The list is kept between calls; it must follow changes to ".hidden" and to the folder asked
// about, or a scan would skip visible files or read hidden ones.
TEST(FileExists, NoticesChangedListAndOtherFolders) {
  TempDir dir;
  const std::string a = dir.WriteFile("a/datei.txt", "x");
  const std::string b = dir.WriteFile("b/datei.txt", "x");
  EXPECT_TRUE(FileExists(a));

  dir.WriteFile("a/.hidden", "datei.txt\n");
  EXPECT_FALSE(FileExists(a));
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(FileExists(b));
    EXPECT_FALSE(FileExists(a));
  }
  dir.WriteFile("a/.hidden", "andere-datei.txt\n");
  EXPECT_TRUE(FileExists(a));
  dir.WriteFile("a/.hidden", "datei.txt\n");
  EXPECT_FALSE(FileExists(a));
  fs::remove(dir / "a/.hidden");
  EXPECT_TRUE(FileExists(a));
}

TEST(FileExists, BareNameUsesListOfWorkingFolder) {
  TempDir dir;
  dir.WriteFile("sichtbar.txt", "x");
  dir.WriteFile("versteckt.txt", "x");
  dir.WriteFile(".hidden", "versteckt.txt\n");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
  const bool visible = FileExists("sichtbar.txt");
  const bool hidden = FileExists("versteckt.txt");
  fs::current_path(previous);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(hidden);
}

// A pipe as ".hidden" must neither block nor hide anything.
TEST(FileExists, PipeAsHiddenListIsIgnored) {
  TempDir dir;
  MakeFifo(dir, ".hidden");
  EXPECT_TRUE(FileExists(dir.WriteFile("datei.txt", "x")));
}

// ---------------------------------------------------------------- ReadWholeFile

TEST(ReadWholeFile, EveryByteValueComesBackUnchanged) {
  TempDir dir;
  const std::string bytes = AllByteValues() + AllByteValues();
  int errorNumber = 0;
  EXPECT_EQ(ReadWholeFile(dir.WriteFile("alle.bin", bytes), errorNumber), bytes);
  EXPECT_EQ(errorNumber, 0);

  const std::string threeBytes("\x00\x0D\xE4", 3);
  EXPECT_EQ(ReadWholeFile(dir.WriteFile("drei.bin", threeBytes), errorNumber), threeBytes);
  EXPECT_EQ(errorNumber, 0);
}

TEST(ReadWholeFile, EmptyFileGivesEmptyTextWithoutError) {
  TempDir dir;
  int errorNumber = 0;
  EXPECT_EQ(ReadWholeFile(dir.WriteFile("leer.txt", ""), errorNumber), "");
  EXPECT_EQ(errorNumber, 0);
}

TEST(ReadWholeFile, WhatIsNoOrdinaryFileGivesEmptyTextAndLeavesErrorAlone) {
  TempDir dir;
  dir.WriteFile(".hidden", "versteckt.txt\n");
  const std::string paths[] = {
      dir / "fehlt.txt",
      dir.MakeFolder("ordner"),
      dir.WriteFile("versteckt.txt", "geheim"),
      MakeFifo(dir, "pipe"),  // must come back at once instead of waiting for a writer
      MakeSocket(dir, "sock"),
      "",
  };
  for (const std::string& path : paths) {
    int errorNumber = kUntouched;
    EXPECT_EQ(ReadWholeFile(path, errorNumber), "") << path;
    EXPECT_EQ(errorNumber, kUntouched) << path;
  }
}

// Kernel files report size 0 but have contents: the size is only where reading starts.
TEST(ReadWholeFile, ReadsPastAReportedSizeOfZero) {
  int errorNumber = 0;
  const std::string status = ReadWholeFile("/proc/self/status", errorNumber);
  EXPECT_EQ(errorNumber, 0);
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
}

TEST(ReadWholeFile, ReadErrorIsReportedAndNothingStaysOpen) {
  const std::size_t openBefore = OpenDescriptorCount();
  for (int i = 0; i < 50; ++i) {
    // Reading process memory at address 0 fails with EIO, even for root.
    int errorNumber = 0;
    ReadWholeFile("/proc/self/mem", errorNumber);
    EXPECT_EQ(errorNumber, EIO);
  }
  TempDir dir;
  const std::string file = dir.WriteFile("a.txt", "abc");
  for (int i = 0; i < 50; ++i) {
    int errorNumber = 0;
    ReadWholeFile(file, errorNumber);
  }
  EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

// Runs ReadWholeFile in a child that cannot read what root can. Gives the child's error
// number, or nothing when this machine does not allow dropping the privileges.
std::optional<int> ReadWithoutPrivileges(const std::string& path, const std::string& expected) {
  constexpr int kCannotDrop = 200;
  constexpr int kWrongText = 201;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0) {
      const uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
          ::setresuid(nobody, nobody, nobody) != 0) {
        ::_exit(kCannotDrop);
      }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) ::_exit(kCannotDrop);  // folder not reachable
    int errorNumber = 0;
    const std::string text = ReadWholeFile(path, errorNumber);
    if (errorNumber == 0 && text != expected) ::_exit(kWrongText);
    ::_exit(std::min(errorNumber, 199));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST(ReadWholeFile, RefusedOpenIsReportedAndRetrySucceedsOnceAllowed) {
  TempDir dir;
  fs::permissions(dir.Path(),
                  fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const std::string file = dir.WriteFile("gesperrt.txt", "inhalt");
  ::chmod(file.c_str(), 0);

  const std::optional<int> refused = ReadWithoutPrivileges(file, "inhalt");
  if (!refused) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(*refused, EACCES);

  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(ReadWithoutPrivileges(file, "inhalt"), 0);
}

// ---------------------------------------------------------------- WriteWholeFile

TEST(WriteWholeFile, WritesExactlyTheBytesWithUsualPermissions) {
  TempDir dir;
  const ScopedUmask mask(022);
  const std::string path = dir / "liste.txt";
  WriteWholeFile(path, AllByteValues());
  EXPECT_EQ(ReadFileBytes(path), AllByteValues());
  EXPECT_EQ(PermissionsOf(path), 0644u);
  int errorNumber = 0;
  EXPECT_EQ(ReadWholeFile(path, errorNumber), AllByteValues());

  WriteWholeFile(dir / "leer.txt", "");
  EXPECT_TRUE(FileExists(dir / "leer.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "leer.txt"), "");
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"leer.txt", "liste.txt"}));
}

TEST(WriteWholeFile, ReplacesReadOnlyAndHiddenFilesLeavingNoOldBytes) {
  TempDir dir;
  const ScopedUmask mask(077);
  const std::string readOnly = dir.WriteFile("schreibgeschuetzt.txt", "ein langer alter Inhalt");
  ::chmod(readOnly.c_str(), 0444);
  const std::string hidden = dir.WriteFile("versteckt.txt", "ein langer alter Inhalt");
  dir.WriteFile(".hidden", "versteckt.txt\n");

  // The replacement keeps the mode of the file it replaces, not the one the umask gives.
  for (const auto& [path, mode] : {std::pair{readOnly, 0444u}, std::pair{hidden, 0600u}}) {
    WriteWholeFile(path, "neu");
    EXPECT_EQ(ReadFileBytes(path), "neu") << path;
    EXPECT_EQ(PermissionsOf(path), mode) << path;
  }
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{".hidden", "schreibgeschuetzt.txt", "versteckt.txt"}));
}

// A private list stays private when it is replaced, whatever the umask would give a new file;
// one that others may read stays readable.
TEST(WriteWholeFile, AReplacedFileKeepsItsMode) {
  TempDir dir;
  const ScopedUmask mask(022);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0400}}) {
    const std::string path = dir.WriteFile("liste.txt", "alt");
    ::chmod(path.c_str(), mode);
    WriteWholeFile(path, "neu");
    EXPECT_EQ(ReadFileBytes(path), "neu");
    EXPECT_EQ(PermissionsOf(path), mode) << std::oct << mode;
  }
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"liste.txt"});
}

TEST(WriteWholeFile, LinkedTargetIsUpdatedAndLinkKept) {
  TempDir dir;
  const std::string real = dir.WriteFile("echt/liste.txt", "alt");
  const std::string link = dir / "verweis.txt";
  fs::create_symlink(real, link);
  WriteWholeFile(link, "neu");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "neu");
}

// Expects WriteWholeFile to fail with the given error, naming the path.
void ExpectWriteFails(const std::string& path, std::string_view contents, int errorNumber) {
  try {
    WriteWholeFile(path, contents);
    ADD_FAILURE() << "no error for " << path;
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.ErrorNumber(), errorNumber) << error.what();
    EXPECT_EQ(error.Path(), path);
    EXPECT_NE(std::string(error.what()).find("'" + path + "'"), std::string::npos) << error.what();
  }
}

TEST(WriteWholeFile, MissingFolderFailsWithoutCreatingAnything) {
  TempDir dir;
  ExpectWriteFails(dir / "fehlt/liste.txt", "x", ENOENT);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
  ExpectWriteFails("", "x", ENOENT);
}

TEST(WriteWholeFile, FolderIsNeverReplaced) {
  TempDir dir;
  const std::string folder = dir.MakeFolder("ordner");
  dir.WriteFile("ordner/inhalt.txt", "bleibt");
  ExpectWriteFails(folder, "x", EISDIR);
  ExpectWriteFails(folder + "/", "x", EISDIR);
  EXPECT_EQ(ReadFileBytes(dir / "ordner/inhalt.txt"), "bleibt");
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"ordner"}));
}

TEST(WriteWholeFile, PipeIsNeitherReplacedNorOpened) {
  TempDir dir;
  const std::string pipe = MakeFifo(dir, "pipe");
  ExpectWriteFails(pipe, "x", EINVAL);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"pipe"}));
}

// A C path ends at NUL: writing must not silently go to "liste.txt" instead.
TEST(WriteWholeFile, NameWithNulIsRefused) {
  TempDir dir;
  const std::string path = dir / "liste.txt" + std::string(1, '\0') + ".csv";
  try {
    WriteWholeFile(path, "x");
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.ErrorNumber(), EINVAL);
    EXPECT_EQ(error.Path(), path);
    EXPECT_NE(std::string(error.what()).find(dir / "liste.txt\\x00.csv'"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

// Lowers the file size limit so that writing fails halfway, like a full disk, with EFBIG
// instead of the signal that would end the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

// Regression: deleting the old file before writing the new one lost both when writing failed.
TEST(WriteWholeFile, FailedWriteKeepsOldFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.WriteFile("liste.txt", "alte Liste\r\n");
  const std::string big(256 * 1024, 'x');
  {
    const FileSizeLimit limit(4096);
    ExpectWriteFails(path, big, EFBIG);
  }
  EXPECT_EQ(ReadFileBytes(path), "alte Liste\r\n");
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"liste.txt"}));
}

// ---------------------------------------------------------------- DescribeErrorNumber

TEST(DescribeErrorNumber, GermanReasons) {
  EXPECT_EQ(DescribeErrorNumber(ENOENT), "Der Ordner oder die Datei existiert nicht.");
  EXPECT_EQ(DescribeErrorNumber(EACCES), "Zugriff verweigert.");
  EXPECT_EQ(DescribeErrorNumber(EPERM), "Zugriff verweigert.");
  EXPECT_EQ(DescribeErrorNumber(ENOSPC), "Auf dem Datenträger ist kein Platz mehr frei.");
  EXPECT_EQ(DescribeErrorNumber(EROFS), "Der Datenträger ist schreibgeschützt.");
  EXPECT_EQ(DescribeErrorNumber(EISDIR), "Der Name bezeichnet ein Verzeichnis.");
  for (const int known : {ENAMETOOLONG, ENOTDIR, EDQUOT, EIO, ENOMEM, EBUSY, ETXTBSY, EFBIG}) {
    EXPECT_EQ(DescribeErrorNumber(known).find("Fehlernummer"), std::string::npos) << known;
  }
  EXPECT_EQ(DescribeErrorNumber(9999), "Unbekannter Fehler (Fehlernummer 9999).");
}

}  // namespace
}  // namespace quorvex
