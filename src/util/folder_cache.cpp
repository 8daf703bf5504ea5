// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/folder_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "util/hidden_list.h"

namespace quorvex {

int FolderCache::Enter(std::string_view folder) {
  if (known_ && folder == folder_) return handle_.Get();
  folder_.assign(folder);
  known_ = true;
  // O_PATH: a handle to look things up in, nothing is read through it.
  handle_ = UniqueFd(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  hasList_ = handle_.Valid() ? ::fstatat(handle_.Get(), ".hidden", &info, 0) == 0
                             : ::stat((folder_ + "/.hidden").c_str(), &info) == 0;
  return handle_.Get();
}

bool FolderCache::IsHidden(std::string_view name) const {
  return hasList_ && IsListedAsHidden(folder_, name);
}

}  // namespace quorvex
