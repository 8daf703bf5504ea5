// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "without_root.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quorvex::test {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

FaultFileSystems& Systems() {
  static FaultFileSystems systems;
  return systems;
}

void Complain(const char* what) { std::fprintf(stderr, "without_root: %s: %s\n", what, std::strerror(errno)); }

// Root's TMPDIR may lie where nobody cannot reach; /tmp is open to every user.
std::string MakeHome() {
  const char* base = ::geteuid() == 0 ? nullptr : std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvex-window-faults-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

bool MakeOwnedFolder(const std::string& path, mode_t mode, uid_t owner, gid_t group) {
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
  if (owner != static_cast<uid_t>(-1) && ::chown(path.c_str(), owner, group) != 0) return false;
  return ::chmod(path.c_str(), mode) == 0;
}

// Every per-user folder a Qt program may write to goes into home, owned by owner.
bool MoveHome(const std::string& home, uid_t owner, gid_t group) {
  struct Folder {
    const char* variable;  // nullptr: a folder the next ones need
    const char* relative;
    mode_t mode;
  };
  const Folder folders[] = {
      {"HOME", "", 0700},
      {"XDG_CONFIG_HOME", "/.config", 0700},
      {"XDG_CACHE_HOME", "/.cache", 0700},
      {nullptr, "/.local", 0700},
      {"XDG_DATA_HOME", "/.local/share", 0700},
      {"XDG_RUNTIME_DIR", "/run", 0700},  // Qt insists on 0700 and the user's own
      {"TMPDIR", "/tmp", 0700},
  };
  for (const Folder& folder : folders) {
    const std::string path = home + folder.relative;
    if (!MakeOwnedFolder(path, folder.mode, owner, group)) return false;
    if (folder.variable && ::setenv(folder.variable, path.c_str(), 1) != 0) return false;
  }
  return true;
}

bool WriteFile(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = true;
  while (written && !content.empty()) {
    const ssize_t count = ::write(fd, content.data(), content.size());
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) content.remove_prefix(static_cast<std::size_t>(count));
  }
  return ::close(fd) == 0 && written;
}

// In a mount namespace of this process alone, so nothing outside sees them and they vanish
// with it. Each one that cannot be mounted stays empty; its rows are then not tried.
void MountSmallFileSystems(const std::string& home, const std::vector<std::pair<std::string, std::string>>& files) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
  const unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC;

  const std::string full = home + "/voll";
  if (MakeOwnedFolder(full, 0755, static_cast<uid_t>(-1), 0) &&
      ::mount("quorvex-test", full.c_str(), "tmpfs", flags, "size=64k,mode=0777") == 0) {
    Systems().full = full;
  }

  const std::string readOnly = home + "/nurlesbar";
  if (!MakeOwnedFolder(readOnly, 0755, static_cast<uid_t>(-1), 0) ||
      ::mount("quorvex-test", readOnly.c_str(), "tmpfs", flags, "size=64k,mode=0755") != 0) {
    return;
  }
  for (const auto& [name, content] : files) {
    if (!WriteFile(readOnly + "/" + name, content)) return;
  }
  if (::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | flags, nullptr) == 0) {
    Systems().readOnly = readOnly;
  }
}

bool GiveUpRoot() {
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
      ::setresuid(kNobody, kNobody, kNobody) != 0) {
    return false;
  }
  // Changing the user makes the process undumpable: its /proc files then belong to root, and
  // where the system is strict about that, LeakSanitizer could neither read them nor stop the
  // process's threads at its end.
  if (::prctl(PR_SET_DUMPABLE, 1) != 0) return false;
  // There must be no way back, or the refusals would not be real.
  return ::setuid(0) != 0 && ::geteuid() == kNobody && ::getegid() == kNoGroup;
}

int ResultOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

const FaultFileSystems& FileSystems() { return Systems(); }

int RunWithoutRoot(const std::vector<std::pair<std::string, std::string>>& readOnlyFiles,
                   const std::function<int()>& tests) {
  const std::string home = MakeHome();
  if (home.empty()) {
    Complain("no home folder for the tests");
    return 1;
  }
  const auto removeHome = [&home] {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  };

  if (::geteuid() != 0) {
    if (!MoveHome(home, static_cast<uid_t>(-1), 0)) {
      Complain("cannot prepare the home folder");
      removeHome();
      return 1;
    }
    const int result = tests();
    removeHome();
    return result;
  }

  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    Complain("fork");
    removeHome();
    return 1;
  }
  if (child == 0) {
    MountSmallFileSystems(home, readOnlyFiles);
    if (!MoveHome(home, kNobody, kNoGroup) || ::chmod(home.c_str(), 0700) != 0) {
      Complain("cannot prepare the home folder");
      std::_Exit(1);
    }
    if (!GiveUpRoot()) {
      Complain("cannot give up root; the permission rows would prove nothing");
      std::_Exit(1);
    }
    // Gone with the parent (ctest's timeout kills only the parent).
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) std::_Exit(1);
    return tests();
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      Complain("waitpid");
      status = 1 << 8;
      break;
    }
  }
  removeHome();
  return ResultOf(status);
}

bool ReadIsRefused(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EACCES;
}

bool WriteIsRefused(const std::string& path) { return ::access(path.c_str(), W_OK) != 0 && errno == EACCES; }

ScopedPermissions::ScopedPermissions(std::string path, mode_t mode) : path_(std::move(path)) {
  if (struct stat info{}; ::stat(path_.c_str(), &info) == 0) original_ = info.st_mode & 07777;
  ::chmod(path_.c_str(), mode);
}

ScopedPermissions::~ScopedPermissions() { ::chmod(path_.c_str(), original_); }

}  // namespace quorvex::test
