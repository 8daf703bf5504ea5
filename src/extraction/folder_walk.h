// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The walk of a dropped folder: a folder's own files in listing order, then its subfolders,
// last-listed first, each completely. Names holding "?" are passed over, and so are names
// beginning with "." unless the hooks ask for them.
// Iterative, so depth costs no stack; a folder reached again through a link is not walked
// twice.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

enum class WalkProblemKind {
  EntryUnreadable,   // an entry whose attributes cannot be read
  FolderUnlistable,  // a subfolder that cannot be listed
  PathTooLong,       // the path grew longer than the system can open
};

struct WalkProblem {
  WalkProblemKind kind;
  std::string path;
  int errorNumber = 0;
};

struct WalkHooks {
  // Told of every entry the walk had to skip; the walk goes on.
  std::function<void(const WalkProblem&)> reportProblem;
  // Asked after each listed folder; false ends the walk early. Empty: the walk goes on.
  std::function<bool()> keepGoing;
  // When set, gets one flag for each file appended to fileList (emptied with it): whether the
  // folder's listing named it a regular file rather than a link or something unknown, which
  // lets a reader open it without looking at it first.
  std::vector<bool>* listedRegular = nullptr;
  // Names beginning with "." are walked too (never "." and ".."): Maildir++ keeps its folders
  // as ".Sent" and ".Archiv.2024".
  bool withHidden = false;
  // When set, counts the entries passed over for their names (beginning with "." unless
  // withHidden, or holding "?"); a folder's own "." and ".." are no entries of it and are not
  // counted.
  std::size_t* passedOver = nullptr;
};

// Appends the full paths of all files below folder to fileList; with newList set, fileList is
// emptied first. The child of "/" is "/name", never "//name". Links are followed; whatever is
// not a folder (devices and pipes included) counts as a file, the reader decides about those.
// The dropped folder itself failing to list is reported as FolderUnlistable.
void CollectFiles(const std::string& folder, bool newList, std::vector<std::string>& fileList,
                  const WalkHooks& hooks = {});

// What a child's name is appended to: the folder and a separator, unless the folder already
// ends in one.
std::string FolderPrefix(std::string_view folder);

}  // namespace quorvex
