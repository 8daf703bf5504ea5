// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The trees the fault-matrix tests of the core and of the command both walk: long chains of
// folders, special files, links in circles, odd names, refused permissions, a huge sparse file.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "fault_matrix_support.h"
#include "temp_dir.h"

namespace quorvex::testing {

// Creates (or empties) the file name inside the folder open as folderFd.
void WriteFileAt(int folderFd, const std::string& name, std::string_view contents);

// Builds a chain of folders named name, depth deep, by handle (so it may grow past what any
// path reaches), with a file "f.txt" holding "<tag><level>@beispiel.de" in every folder whose
// level is a multiple of every. Returns the paths of those files, from the top down.
std::vector<std::string> MakeChain(const std::string& base, const std::string& name, int depth, int every,
                                   const std::string& tag);

// Removes a tree by handles: a path-based removal fails on a chain longer than any path.
void RemoveTreeAt(int parentFd, const char* name);

// The names in the folder that do not start with ".", in the order the system lists them.
std::vector<std::string> ListingOrder(const std::string& folder);

// A sparse file of size bytes with head at its start and tail at its end; no disk space is
// taken for what lies between.
void MakeSparseFile(const std::string& path, off_t size, std::string_view head, std::string_view tail);

// Twenty branches of ten empty folders each below temp/name; returns temp/name.
std::string MakeEmptyFolderTree(const TempDir& temp, std::string_view name);

// A named pipe, a socket and an endless device, each dropped directly and once more inside a
// folder beside a real file; a real file after them shows the drop went on.
struct SpecialFilesTree {
  TempDir temp;
  std::string folder = temp.MakeFolder("D");
  std::string inside = temp.WriteFile("D/echt.txt", "echt@beispiel.de\n");
  LivePipe pipeInFolder{temp / "D/pipe"};
  std::string socketInFolder = MakeSocketAt(temp / "D/sock");
  std::string deviceInFolder = MakeEndlessDeviceAt(temp / "D/geraet");
  LivePipe pipe{temp / "pipe"};
  std::string socket = MakeSocketAt(temp / "sock");
  std::string device = MakeEndlessDeviceAt(temp / "geraet");
  std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");

  std::vector<std::string> Dropped() const { return {pipe.Path(), socket, device, folder, after}; }
};

// D with three real files, the tree linked into its own subfolder, links to "." and "..", a
// circle of two links (kreis1, kreis2) and a dangling link (kaputt).
struct LinkTree {
  LinkTree();
  TempDir temp;
  std::string folder = temp.MakeFolder("D");
  std::string top = temp.WriteFile("D/oben.txt", "oben@beispiel.de\n");
  std::string inner = temp.WriteFile("D/sub/innen.txt", "innen@beispiel.de\n");
  std::string deeper = temp.WriteFile("D/sub/tief/unten.txt", "unten@beispiel.de\n");
};

// Names a desktop meets but a program easily mishandles: bytes that are not UTF-8, a line
// break, "?" (on a file and on a folder) and a leading "." (on a file and on a folder).
struct OddNames {
  TempDir temp;
  std::string folder = temp.MakeFolder("D");
  std::string latin1 = temp.WriteFile("D/M\xfcller-\xff\xfe.txt", "latin@beispiel.de\n");
  std::string twoLines = temp.WriteFile("D/zwei\nzeilen.txt", "zeilen@beispiel.de\n");
  std::string question = temp.WriteFile("D/frage?.txt", "frage@beispiel.de\n");
  std::string dotFile = temp.WriteFile("D/.profil", "punkt@beispiel.de\n");
  std::string dotFolderFile = temp.WriteFile("D/.cache/drin.txt", "cache@beispiel.de\n");
  std::string questionFolderFile = temp.WriteFile("D/was?/drin.txt", "wasfrage@beispiel.de\n");
};

// D/offen.txt readable; D/gesperrt.txt without any permission; D/zu a folder without any
// permission; D/nurlesen a folder that can be listed but not entered; danach.txt beside D.
// Everything else may be read by anyone, so only the refusals count for a child without root.
struct LockedTree {
  LockedTree();
  TempDir temp;
  std::string folder = temp.MakeFolder("D");
  std::string open = temp.WriteFile("D/offen.txt", "offen@beispiel.de\n");
  std::string locked = temp.WriteFile("D/gesperrt.txt", "gesperrt@beispiel.de\n");
  std::string lockedFolder = temp.MakeFolder("D/zu");
  std::string hidden = temp.WriteFile("D/zu/geheim.txt", "geheim@beispiel.de\n");
  std::string listOnly = temp.MakeFolder("D/nurlesen");
  std::string behindListOnly = temp.WriteFile("D/nurlesen/x.txt", "hinter@beispiel.de\n");
  std::string after = temp.WriteFile("danach.txt", "danach@beispiel.de\n");
};

}  // namespace quorvex::testing
