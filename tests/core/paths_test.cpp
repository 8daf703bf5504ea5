// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvex {
namespace {

TEST(WithTrailingBackslash, AppendsOnlyWhenMissing) {
  const struct {
    std::string_view path;
    std::string_view withSeparator;
  } cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/opt/quorvex", "/opt/quorvex/"},
      {"/opt/quorvex/", "/opt/quorvex/"},
      {"a\\", "a\\/"},  // a backslash is an ordinary character here
  };
  for (const auto& c : cases) EXPECT_EQ(WithTrailingBackslash(c.path), c.withSeparator) << c.path;
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.find("//"), std::string::npos);

  // The running program must be one of the folder's entries.
  struct stat running {};
  ASSERT_EQ(::stat("/proc/self/exe", &running), 0);
  const std::string programName = std::filesystem::read_symlink("/proc/self/exe").filename();
  struct stat inFolder {};
  ASSERT_EQ(::stat((folder + programName).c_str(), &inFolder), 0);
  EXPECT_EQ(inFolder.st_ino, running.st_ino);
  EXPECT_EQ(inFolder.st_dev, running.st_dev);
}

TEST(ChooseText, PicksByFlag) {
  EXPECT_EQ(ChooseText("csv", true, "txt"), "csv");
  EXPECT_EQ(ChooseText("csv", false, "txt"), "txt");
  EXPECT_EQ(ChooseText("", false, ""), "");
}

TEST(FileNamePart, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(FileNamePart("/home/u/liste.txt"), "liste.txt");
  EXPECT_EQ(FileNamePart("liste.txt"), "liste.txt");
  EXPECT_EQ(FileNamePart("/home/u/"), "");
  EXPECT_EQ(FileNamePart("/"), "");
  EXPECT_EQ(FileNamePart(""), "");
  EXPECT_EQ(FileNamePart("a\\b.txt"), "a\\b.txt");
}

}  // namespace
}  // namespace quorvex
