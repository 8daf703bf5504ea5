// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a reader of many files remembers about the folder the current files stand in, since
// files come folder by folder: a handle on the folder, so that each file is found by its name
// alone instead of by walking its whole path again, and whether the folder has a ".hidden"
// list at all (asking again for every file of a folder without one cost a system call each).
// A folder that has a list is asked about as usual.
#include <string>
#include <string_view>

#include "util/unique_fd.h"

namespace quorvex {

class FolderCache {
 public:
  // Makes folder the current one. Returns a handle to find its files by name, or -1 when the
  // folder cannot be opened (the caller then uses the whole path).
  int Enter(std::string_view folder);
  // IsListedAsHidden for a file of the current folder.
  bool IsHidden(std::string_view name) const;

 private:
  std::string folder_;
  UniqueFd handle_;
  bool known_ = false;
  bool hasList_ = false;
};

}  // namespace quorvex
