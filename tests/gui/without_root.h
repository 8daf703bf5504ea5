// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Root is refused nothing, so a test of a refused permission proves nothing when root runs it,
// and the suite does run as root. The window's fault tests therefore run their whole program
// through RunWithoutRoot from main(), before anything else exists:
//
// - every run gets a fresh home folder (HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME,
//   XDG_RUNTIME_DIR and TMPDIR point into it), so no test touches the user's own settings;
// - run by root, the program forks. The child, still root, mounts two small file systems in
//   a mount namespace of its own (a writable one the tests fill up, a read-only one holding
//   the files given), then becomes nobody for good and runs the tests. The parent waits,
//   removes the home folder and hands on the child's result;
// - run by anyone else, the tests run in the process itself, without the file systems.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::test {

struct FaultFileSystems {
  std::string full;      // a writable tmpfs of 64 KiB; empty where none could be mounted
  std::string readOnly;  // a read-only tmpfs holding the given files; empty where none
};

// The file systems of this run.
const FaultFileSystems& FileSystems();

// Runs tests as described above and returns their result; 1 when root cannot be given up.
// readOnlyFiles: name and content of each file on the read-only file system.
int RunWithoutRoot(const std::vector<std::pair<std::string, std::string>>& readOnlyFiles,
                   const std::function<int()>& tests);

// True when the system refuses this process reading, or writing, at path: a refusal a test
// can rely on, checked before a row that needs it.
bool ReadIsRefused(const std::string& path);
bool WriteIsRefused(const std::string& path);

// Gives a path the mode for the object's lifetime, then the old one again, so the temporary
// folder holding it can be removed.
class ScopedPermissions {
 public:
  ScopedPermissions(std::string path, mode_t mode);
  ~ScopedPermissions();
  ScopedPermissions(const ScopedPermissions&) = delete;
  ScopedPermissions& operator=(const ScopedPermissions&) = delete;

 private:
  std::string path_;
  mode_t original_ = 0755;
};

}  // namespace quorvex::test
