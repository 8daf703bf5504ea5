// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Places a list cannot be saved to, shared by the saving tests of the core and of the command:
// a folder that does not exist, a path that is a folder, a device, a full and a read-only file
// system (small tmpfs mounts that only the saving child sees), a folder the user may not write
// to; and a read-only list file, which is replaced, as the window always did.
#include <string>
#include <string_view>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"

namespace quorvex::testing {

// The list every target that holds one had before the save.
inline constexpr std::string_view kOldList = "alte@beispiel.de\r\n";

// What a save left at its path and beside it; made in the saving child (inside its mount
// namespace) and sent out as text.
struct SaveLeftovers {
  std::string bytes;                 // at the path; "(none)" where no regular file is
  std::vector<std::string> entries;  // the names in the path's folder, sorted

  std::string Serialize() const;
  static SaveLeftovers Parse(std::string_view text);
};

SaveLeftovers LookAt(const std::string& path);

struct SaveTarget {
  const char* name;
  std::string path;
  ChildSettings settings;  // the child that saves: its mount, or without root
  int errorNumber;         // 0: the save must succeed
  bool oldListStays;       // on failure, kOldList is still at the path (else nothing is)
  bool entriesFixed;       // the folder beside the path holds exactly entries afterwards
  std::vector<std::string> entries;
};

// Builds the targets inside temp (which must be empty).
std::vector<SaveTarget> MakeSaveTargets(const TempDir& temp);

// A failed save leaves the old list, or nothing, and no temporary file behind; a successful
// one leaves newList.
void ExpectLeftovers(const SaveTarget& target, const SaveLeftovers& seen, std::string_view newList);

}  // namespace quorvex::testing
