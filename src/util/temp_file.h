// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A freshly created temporary file beside the file it will replace. Until Keep() is called
// the file is closed and removed again when the object goes, so no failure leaves it behind.
#include <string>
#include <string_view>

#include "util/unique_fd.h"

namespace quorvex {

class TempFile {
 public:
  // Creates a new, empty, hidden file in the folder, open for writing. Like any new file it
  // gets 0666 less the umask (and the folder's default ACL). On failure the result is not
  // Valid() and errorNumber holds the reason.
  static TempFile CreateIn(std::string_view folder, int& errorNumber);

  TempFile() = default;
  ~TempFile();
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Valid() const noexcept { return !path_.empty(); }
  int Fd() const noexcept { return fd_.Get(); }
  const std::string& Path() const noexcept { return path_; }

  // Closes the file and returns 0 or the errno value: a failed close can mean lost data.
  int CloseFile() noexcept { return fd_.Close(); }
  // The file has been renamed into place and must stay.
  void Keep() noexcept { path_.clear(); }

 private:
  TempFile(UniqueFd fd, std::string path) noexcept;
  void Remove() noexcept;

  UniqueFd fd_;
  std::string path_;
};

}  // namespace quorvex
