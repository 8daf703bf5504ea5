// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Reading files for the scanner: as far as they reached at opening, kernel files to their
// end within a limit, and through a folder handle exactly as through the whole path.
#include "util/readable_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "temp_dir.h"
#include "util/folder_cache.h"

namespace quorvex {
namespace {

using testing::TempDir;

std::string ReadFrom(ReadableFile file, int& errorNumber) {
  ScanBuffer buffer;
  const std::int64_t size = ReadAllInto(file, buffer, errorNumber);
  return size < 0 ? std::string() : std::string(buffer.Data() == nullptr ? "" : buffer.Data(), static_cast<std::size_t>(size));
}

std::string ReadAll(const std::string& path, int& errorNumber, FolderCache* folders = nullptr) {
  return ReadFrom(ReadableFile::Open(path, errorNumber, folders), errorNumber);
}

// Everything a WindowReader hands out, joined.
std::string ReadInWindows(ReadableFile& file, std::size_t windowSize, const std::function<void(int)>& afterWindow = {}) {
  ScanBuffer buffer;
  WindowReader reader(file, buffer, windowSize);
  std::string joined;
  std::string_view window;
  int errorNumber = 0;
  for (int count = 1; reader.Read(window, errorNumber) == WindowReader::Next::Window; ++count) {
    EXPECT_LE(window.size(), windowSize);
    joined.append(window);
    if (afterWindow) afterWindow(count);
  }
  EXPECT_EQ(errorNumber, 0);
  EXPECT_EQ(reader.Offset(), joined.size());
  return joined;
}

std::string ReadListed(const std::string& path, int& errorNumber, FolderCache& folders) {
  return ReadFrom(ReadableFile::OpenListed(path, errorNumber, folders), errorNumber);
}

TEST(ReadableFile, ReadsAsFarAsTheFileReachedWhenItWasOpened) {
  const TempDir temp;
  const std::string path = temp.WriteFile("wachsend.txt", "vorher@beispiel.de ");
  int errorNumber = 0;
  ReadableFile file = ReadableFile::Open(path, errorNumber);
  ASSERT_EQ(errorNumber, 0);
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "danach@beispiel.de", 18), 18);
    ::close(fd);
  }
  ScanBuffer buffer;
  ASSERT_EQ(ReadAllInto(file, buffer, errorNumber), 19);
  EXPECT_EQ(std::string(buffer.Data(), 19), "vorher@beispiel.de ");
}

// Windows of any size give the file as it stood at opening: what is appended later is not
// read, and a file cut short ends where it now ends.
TEST(ReadableFile, WindowsGiveTheFileAsFarAsItReachedAtOpening) {
  const TempDir temp;
  const std::string text = "anfang@beispiel.de und so weiter bis ende@beispiel.de";
  const std::string path = temp.WriteFile("fenster.txt", text);
  for (const std::size_t windowSize : {std::size_t{1}, std::size_t{7}, text.size(), text.size() + 100}) {
    int errorNumber = 0;
    ReadableFile file = ReadableFile::Open(path, errorNumber);
    ASSERT_TRUE(file.IsOpen());
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "mehr", 4), 4);
    ::close(fd);
    EXPECT_EQ(ReadInWindows(file, windowSize), text) << windowSize;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(text.size())), 0);
  }

  int errorNumber = 0;
  ReadableFile file = ReadableFile::Open(path, errorNumber);
  const std::string cutShort = ReadInWindows(file, 10, [&path](int count) {
    if (count == 2) {
      ASSERT_EQ(::truncate(path.c_str(), 25), 0);
    }
  });
  EXPECT_EQ(cutShort, text.substr(0, 25));
}

TEST(ReadableFile, KernelFilesAreReadToTheirEndButNotWithoutLimit) {
  int errorNumber = 0;
  const std::string status = ReadAll("/proc/self/status", errorNumber);
  EXPECT_EQ(errorNumber, 0);
  EXPECT_EQ(status.rfind("Name:", 0), 0u);

  // Eight bytes for every page of the address space: far more than anyone should hold.
  errorNumber = 0;
  EXPECT_EQ(ReadAll("/proc/self/pagemap", errorNumber), "");
  EXPECT_EQ(errorNumber, EFBIG);
}

TEST(ReadableFile, ThroughAFolderHandleEverythingReadsAsThroughThePath) {
  const TempDir temp;
  temp.WriteFile("A/.hidden", "versteckt.txt\n");
  const std::string paths[] = {
      temp.WriteFile("A/offen.txt", "offen@beispiel.de"),
      temp.WriteFile("A/versteckt.txt", "geheim@beispiel.de"),
      temp / "A/fehlt.txt",
      temp.MakeFolder("A/Ordner"),
      temp.WriteFile("B/anders.txt", "b@beispiel.de"),
      temp.WriteFile("A/wieder.txt", "w@beispiel.de"),
      temp / "A/offen.txt/kein-ordner",
  };
  FolderCache folders;
  for (const std::string& path : paths) {
    int plainError = -1;
    int handleError = -1;
    const std::string plain = ReadAll(path, plainError);
    EXPECT_EQ(ReadAll(path, handleError, &folders), plain) << path;
    EXPECT_EQ(handleError, plainError) << path;
  }
  int errorNumber = 0;
  EXPECT_EQ(ReadAll(paths[1], errorNumber, &folders), "") << "listed in .hidden";
  EXPECT_EQ(ReadAll(paths[0], errorNumber, &folders), "offen@beispiel.de");
}

// A file the walk listed as regular may have become anything by the time it is read; opened
// without a look first, it must still read exactly as through the careful way, and a pipe or
// a link to a device must not be opened.
TEST(ReadableFile, FileListedAsRegularReadsAsTheCarefulWayWhateverItBecame) {
  const TempDir temp;
  temp.WriteFile("A/.hidden", "versteckt.txt\n");
  const std::string target = temp.WriteFile("B/ziel.txt", "ziel@beispiel.de");
  const std::string link = temp / "A/jetzt-ein-link.txt";
  std::filesystem::create_symlink(target, link);
  const std::string deviceLink = temp / "A/geraet.txt";
  std::filesystem::create_symlink("/dev/zero", deviceLink);
  const std::string pipe = temp / "A/jetzt-eine-pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string paths[] = {
      temp.WriteFile("A/offen.txt", "offen@beispiel.de"),
      temp.WriteFile("A/versteckt.txt", "geheim@beispiel.de"),
      temp / "A/fehlt.txt",
      temp.MakeFolder("A/Ordner"),
      link,
      deviceLink,
      pipe,
      temp / "A/offen.txt/kein-ordner",
      temp.WriteFile("B/anders.txt", "b@beispiel.de"),
  };
  FolderCache folders;
  for (const std::string& path : paths) {
    int carefulError = -1;
    int listedError = -1;
    const std::string careful = ReadAll(path, carefulError);
    EXPECT_EQ(ReadListed(path, listedError, folders), careful) << path;
    EXPECT_EQ(listedError, carefulError) << path;
  }
  int errorNumber = 0;
  EXPECT_EQ(ReadListed(link, errorNumber, folders), "ziel@beispiel.de");
  EXPECT_EQ(ReadListed(paths[1], errorNumber, folders), "") << "listed in .hidden";
  EXPECT_EQ(ReadListed(deviceLink, errorNumber, folders), "");
}

}  // namespace
}  // namespace quorvex
