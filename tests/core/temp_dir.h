// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A temporary folder for a test, removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }
  // path_/relative as text.
  std::string operator/(std::string_view relative) const;

  // Writes a file (folders created as needed) and returns its full path.
  std::string WriteFile(std::string_view relative, std::string_view contents) const;
  // Creates a folder (and its parents) and returns its full path.
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// The whole contents of a file; throws when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace quorvex::testing
