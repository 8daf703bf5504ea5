// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "deep/decode_helper.h"

// The program folder seen from the folder of quorvex-scan, as installed (set by the build).
#ifndef QUORVEX_PROGRAM_FOLDER_FROM_BINDIR
#define QUORVEX_PROGRAM_FOLDER_FROM_BINDIR "../lib/quorvex"
#endif

extern char** environ;

namespace quorvex::deep::guard {

namespace {

// A helper that has not said Hello within this long is taken for broken.
constexpr std::chrono::seconds kStartTime{30};
// Room for one frame of the longest kind and a good read behind it.
constexpr std::size_t kInboxBytes = kHeaderBytes + kMaxPayload + (std::size_t{64} << 10);

// The folder of the running program, through the link, so that a launcher link elsewhere on
// the PATH still leads to the program folder; empty if it cannot be told. Not the core's
// ProgramFolder, which falls back to the working folder: a helper is never started from
// wherever the program happens to be started.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

// In deep/ beside the program (the build tree, and the window in its program folder), then in
// deep/ of the program folder seen from the command's folder; never by name alone, which
// would let the PATH decide.
std::string HelperPath(std::string& problem) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    problem = "/proc/self/exe nicht lesbar";
    return {};
  }
  const std::string candidates[] = {
      folder + "deep/" + kHelperName,
      folder + QUORVEX_PROGRAM_FOLDER_FROM_BINDIR "/deep/" + kHelperName,
  };
  for (const std::string& candidate : candidates) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // The first place says the most: the helper is meant to lie beside the program.
  problem = candidates[0] + ": " + std::strerror(errno);
  return {};
}

std::string EndingText(const HelperProcess::Ending& ending) {
  if (ending.signal != 0) return std::string("Signal ") + ::strsignal(ending.signal);
  return "Ende mit Status " + std::to_string(ending.exitCode);
}

}  // namespace

HelperProcess::HelperProcess(pid_t pid, int fd, std::uint64_t memoryBytes)
    : pid_(pid), fd_(fd), memoryBytes_(memoryBytes), inbox_(kInboxBytes) {}

HelperProcess::~HelperProcess() {
  Kill();
  ::close(fd_);
}

std::unique_ptr<HelperProcess> HelperProcess::Start(std::uint64_t memoryBytes, std::string& problem) {
  std::unique_ptr<HelperProcess> helper = Spawn(memoryBytes, problem);
  if (helper == nullptr || !helper->Greeted(problem)) return nullptr;
  return helper;
}

std::unique_ptr<HelperProcess> HelperProcess::Spawn(std::uint64_t memoryBytes, std::string& problem) {
  const std::string path = HelperPath(problem);
  if (path.empty()) return nullptr;
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    problem = std::string("socketpair: ") + std::strerror(errno);
    return nullptr;
  }
  // The helper's end becomes its descriptor 3; its standard input and output lead nowhere, so
  // that it never takes the command's input or writes into its output. In a process group of
  // its own, a Ctrl-C in the terminal is the program's to handle, not the helper's.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, sockets[1], 3);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  // The helper reads names and texts in the program's character set, as the decoders did when
  // they ran in the program.
  const std::string memory = std::to_string(memoryBytes);
  const char* const current = std::setlocale(LC_CTYPE, nullptr);
  const std::string ctype = current != nullptr ? current : "C";
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--memory"),
                        const_cast<char*>(memory.c_str()), const_cast<char*>("--ctype"),
                        const_cast<char*>(ctype.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  ::close(sockets[1]);
  if (spawned != 0) {
    ::close(sockets[0]);
    problem = path + ": " + std::strerror(spawned);
    return nullptr;
  }
  std::unique_ptr<HelperProcess> helper(new HelperProcess(pid, sockets[0], memoryBytes));
  helper->path_ = path;
  return helper;
}

bool HelperProcess::Greeted(std::string& problem) {
  if (greeted_) return true;
  Budget budget(kStartTime);
  Frame type{};
  std::string_view payload;
  std::uint32_t version = 0;
  const Io io = Receive(type, payload, budget);
  PayloadReader reader(payload);
  if (io == Io::Ok && type == Frame::Hello && reader.U32(version) && reader.Finished() &&
      version == kProtocolVersion) {
    greeted_ = true;
    return true;
  }
  if (io == Io::Ok) {
    problem = path_ + ": unbekannte Protokollversion";
  } else {
    problem = path_ + ": " + (io == Io::Late ? std::string("keine Antwort") : EndingText(Kill()));
  }
  return false;
}

HelperProcess::Io HelperProcess::Wait(short events, Budget& budget) const {
  // Between slices the reader is asked whether it should give up.
  constexpr std::int64_t kSliceMilliseconds = 200;
  for (;;) {
    if (budget.Over()) return Io::Late;
    if (budget.StopAsked()) return Io::Stopped;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(budget.Left());
    pollfd entry{fd_, events, 0};
    const auto before = std::chrono::steady_clock::now();
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), kSliceMilliseconds)));
    budget.Spend(std::chrono::steady_clock::now() - before);
    if (ready > 0) return Io::Ok;  // readable, writable, or hung up: the call that follows tells
    if (ready < 0 && errno != EINTR) return Io::Ok;
  }
}

HelperProcess::Io HelperProcess::Send(Frame type, std::string_view payload, Budget& budget) {
  const FrameHeader header{static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(payload.size())};
  std::string frame(reinterpret_cast<const char*>(&header), kHeaderBytes);
  frame.append(payload);
  std::string_view rest = frame;
  while (!rest.empty()) {
    const ssize_t sent = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      rest.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (const Io waited = Wait(POLLOUT, budget); waited != Io::Ok) return waited;
    } else {
      return Io::Gone;
    }
  }
  return Io::Ok;
}

HelperProcess::Io HelperProcess::Receive(Frame& type, std::string_view& payload, Budget& budget) {
  for (;;) {
    const std::size_t held = used_ - start_;
    if (held >= kHeaderBytes) {
      FrameHeader header{};
      std::memcpy(&header, inbox_.data() + start_, kHeaderBytes);
      if (header.length > kMaxPayload) return Io::Gone;
      if (held >= kHeaderBytes + header.length) {
        type = static_cast<Frame>(header.type);
        payload = std::string_view(inbox_.data() + start_ + kHeaderBytes, header.length);
        start_ += kHeaderBytes + header.length;
        return Io::Ok;
      }
    }
    if (start_ > 0) {
      std::memmove(inbox_.data(), inbox_.data() + start_, held);
      used_ = held;
      start_ = 0;
    }
    const ssize_t got = ::recv(fd_, inbox_.data() + used_, inbox_.size() - used_, MSG_DONTWAIT);
    if (got > 0) {
      used_ += static_cast<std::size_t>(got);
    } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (const Io waited = Wait(POLLIN, budget); waited != Io::Ok) return waited;
    } else {
      return Io::Gone;
    }
  }
}

HelperProcess::Ending HelperProcess::Kill() {
  if (reaped_) return ending_;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  if (WIFSIGNALED(status)) ending_.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending_.exitCode = WEXITSTATUS(status);
  return ending_;
}

}  // namespace quorvex::deep::guard
