// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Helpers for the fault-matrix tests of the core and of the command: special files, hooks in
// the kernel's access checks, a child process under a watchdog (so a test fails instead of
// hanging, and can give up root where a permission must really be refused, or run on a small
// stack), and an intake host whose record survives the trip out of that child. The trees both
// sides walk are in fault_matrix_trees.h, the places a list cannot be saved to in
// fault_matrix_save_targets.h.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "extraction/intake.h"
#include "util/unique_fd.h"

namespace quorvex::testing {

// AddressSanitizer keeps terabytes of shadow address space and bookkeeping of its own: under
// it a child's peak memory says little, and an address-space limit stops it from starting.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif

// ---------------------------------------------------------------- special files

inline std::string MakeFifoAt(const std::string& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path);
  return path;
}

// A bound Unix socket stays behind as a socket file once its descriptor is closed.
inline std::string MakeSocketAt(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  if (bound != 0) throw std::runtime_error("bind " + path);
  return path;
}

// A character device that never runs dry, like /dev/zero: a reader that opened it would read
// forever. Where device nodes cannot be made (no right to, or a nodev mount) a link to
// /dev/zero stands in; it reaches the same device through the same checks.
inline std::string MakeEndlessDeviceAt(const std::string& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0) return path;
  std::filesystem::create_symlink("/dev/zero", path);
  return path;
}

// A named pipe with a writer that never closes and an address waiting in it: a scan that
// opened the pipe would either find the address or wait for an end that never comes.
class LivePipe {
 public:
  explicit LivePipe(const std::string& path) : path_(MakeFifoAt(path)) {
    writer_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);  // does not wait for a reader
    if (writer_ < 0) throw std::runtime_error("open " + path_);
    const std::string_view waiting = "pipe@beispiel.de\n";
    if (::write(writer_, waiting.data(), waiting.size()) != static_cast<ssize_t>(waiting.size())) {
      throw std::runtime_error("write " + path_);
    }
  }
  ~LivePipe() { ::close(writer_); }
  LivePipe(const LivePipe&) = delete;
  LivePipe& operator=(const LivePipe&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int writer_ = -1;
};

// ---------------------------------------------------------------- hooks in the kernel's access checks

// Runs hook inside the kernel's permission check whenever any process opens or reads one of
// the marked paths (mask: FAN_OPEN_PERM, FAN_ACCESS_PERM; FAN_ONDIR for folders): that
// process waits until the hook has run. This puts a change to the file system at an exact
// point of another program's work, without races. Available() is false where the system
// refuses fanotify's permission events.
class BeforeAccess {
 public:
  BeforeAccess(const std::vector<std::string>& paths, std::uint64_t mask, std::function<void(const std::string&)> hook)
      : hook_(std::move(hook)) {
    notify_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    if (notify_ < 0) return;
    for (const std::string& path : paths) {
      if (::fanotify_mark(notify_, FAN_MARK_ADD, mask, AT_FDCWD, path.c_str()) != 0) return;
    }
    available_ = true;
    listener_ = std::thread([this] { Listen(); });
  }
  ~BeforeAccess() {
    stop_ = true;
    if (listener_.joinable()) listener_.join();
    if (notify_ >= 0) ::close(notify_);  // lets anything still held go on
  }
  BeforeAccess(const BeforeAccess&) = delete;
  BeforeAccess& operator=(const BeforeAccess&) = delete;

  bool Available() const { return available_; }

 private:
  void Listen() {
    alignas(fanotify_event_metadata) char buffer[4096];
    while (!stop_) {
      pollfd wait{notify_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const ssize_t got = ::read(notify_, buffer, sizeof buffer);
      if (got <= 0) continue;
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if (event->fd < 0) continue;
        std::error_code ignored;
        hook_(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(event->fd), ignored).string());
        const fanotify_response allow{event->fd, FAN_ALLOW};
        if (::write(notify_, &allow, sizeof allow) < 0) {
          // The access goes on anyway once the group is closed.
        }
        ::close(event->fd);
      }
    }
  }

  std::function<void(const std::string&)> hook_;
  int notify_ = -1;
  bool available_ = false;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

// Makes the file grow by chunk just before every read of it, by any process, until limit
// bytes have been added: a file that a writer keeps ahead of its reader, without the races of
// a real writer.
class GrowOnEveryRead {
 public:
  GrowOnEveryRead(const std::string& path, std::string chunk, std::size_t limit)
      : chunk_(std::move(chunk)),
        limit_(limit),
        appender_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)),
        hook_({path}, FAN_ACCESS_PERM, [this](const std::string&) { Grow(); }) {}
  GrowOnEveryRead(const GrowOnEveryRead&) = delete;
  GrowOnEveryRead& operator=(const GrowOnEveryRead&) = delete;

  bool Available() const { return appender_.Valid() && hook_.Available(); }
  std::size_t Added() const { return added_; }

 private:
  void Grow() {
    if (added_ >= limit_) return;
    if (::write(appender_.Get(), chunk_.data(), chunk_.size()) == static_cast<ssize_t>(chunk_.size())) {
      added_ += chunk_.size();
    }
  }

  std::string chunk_;
  std::size_t limit_;
  UniqueFd appender_;
  std::atomic<std::size_t> added_{0};
  BeforeAccess hook_;  // last, so it is gone before anything Grow uses
};

// ---------------------------------------------------------------- child under a watchdog

enum class Privileges { Keep, Nobody };

struct ChildSettings {
  std::chrono::seconds timeout{60};
  // Runs first in the child, still as root (a mount, say); false means "cannot here".
  std::function<bool()> prepare;
  Privileges privileges = Privileges::Keep;
  // Above this resident size the child is killed (0: no limit), so a test of something that
  // could fill the memory cannot take the machine down with it.
  long memoryLimitKilobytes = 0;
};

struct ChildOutcome {
  bool timedOut = false;
  bool overMemory = false;   // killed for passing the memory limit
  bool unsupported = false;  // prepare failed or root could not be given up
  int exitCode = -1;         // -1 when it ended by a signal
  int signal = 0;
  std::string report;        // what the child wrote to its report descriptor
  long peakKilobytes = 0;    // the child's peak resident memory
};

inline ChildSettings Watchdog(std::chrono::seconds timeout) {
  ChildSettings settings;
  settings.timeout = timeout;
  return settings;
}

// Root is refused nothing, so a test of a refused permission runs its child as nobody.
inline ChildSettings WithoutRoot(std::chrono::seconds timeout = std::chrono::seconds(60)) {
  ChildSettings settings = Watchdog(timeout);
  settings.privileges = Privileges::Nobody;
  return settings;
}

// The child and every thread it starts get a stack of stackBytes: a walk that recursed once per
// folder level would overflow it long before 2,000 levels.
inline ChildSettings SmallStack(std::chrono::seconds timeout, rlim_t stackBytes) {
  ChildSettings settings = Watchdog(timeout);
  settings.prepare = [stackBytes] {
    rlimit limit{};
    ::getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = stackBytes;
    return ::setrlimit(RLIMIT_STACK, &limit) == 0;
  };
  return settings;
}

inline constexpr int kChildUnsupported = 197;
inline constexpr int kChildThrew = 198;

inline bool GiveUpRoot() {
  if (::geteuid() != 0) return true;
  const uid_t nobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
         ::setresuid(nobody, nobody, nobody) == 0;
}

inline void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

// Forks; the child runs body(reportFd) and exits with its result. The parent collects the
// report and kills the child once the timeout has passed.
inline ChildOutcome RunInChild(const std::function<int(int reportFd)>& body, const ChildSettings& settings = {}) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(ends[0]);
    if (settings.prepare && !settings.prepare()) ::_exit(kChildUnsupported);
    if (settings.privileges == Privileges::Nobody && !GiveUpRoot()) ::_exit(kChildUnsupported);
    int code = kChildThrew;
    try {
      code = body(ends[1]);
    } catch (const std::exception& error) {
      WriteAll(ends[1], std::string("\nexception: ") + error.what());
    } catch (...) {
    }
    ::_exit(code);
  }
  ::close(ends[1]);

  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + settings.timeout;
  const auto left = [&deadline] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  };
  const auto overMemory = [&] {
    if (settings.memoryLimitKilobytes <= 0) return false;
    std::ifstream statm("/proc/" + std::to_string(child) + "/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024) > settings.memoryLimitKilobytes;
  };
  const int step = settings.memoryLimitKilobytes > 0 ? 10 : 1000;
  bool open = true;
  while (open && left() > 0 && !(outcome.overMemory = overMemory())) {
    pollfd wait{ends[0], POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(std::min<long long>(left(), step))) <= 0) continue;
    char buffer[65536];
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got > 0) {
      outcome.report.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      open = false;
    }
  }
  ::close(ends[0]);

  int status = 0;
  rusage usage{};
  pid_t done = 0;
  while (!outcome.overMemory && (done = ::wait4(child, &status, WNOHANG, &usage)) == 0 && left() > 0 &&
         !(outcome.overMemory = overMemory())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    outcome.timedOut = !outcome.overMemory;
    ::kill(child, SIGKILL);
    ::wait4(child, &status, 0, &usage);
  }
  outcome.peakKilobytes = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    outcome.unsupported = outcome.exitCode == kChildUnsupported;
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

// Prints the child's peak memory after it scanned a file of fileSize bytes and records it with
// the test's results; the peak must stay within one copy of the file and a little for the
// program itself (not checked under AddressSanitizer, whose bookkeeping swamps the figure).
inline void ExpectPeakWithinOneCopy(const ChildOutcome& child, off_t fileSize, std::string_view what) {
  const long peakMegabytes = child.peakKilobytes / 1024;
  std::cout << what << ": " << peakMegabytes << " MiB\n";
  ::testing::Test::RecordProperty("peak_memory_mib", std::to_string(peakMegabytes));
  if (!kBuiltWithAddressSanitizer) {
    EXPECT_LE(peakMegabytes, (fileSize >> 20) + 256);
  }
}

// ---------------------------------------------------------------- intake record

// What an intake did, in the order it happened where order matters.
struct IntakeRecord {
  IntakeOutcome outcome = IntakeOutcome::Completed;
  std::vector<std::string> reads;          // every file the scanner asked to read
  std::vector<std::string> readFailures;   // the read-failure question was asked for these
  std::vector<int> readFailureErrors;      // the error number behind each
  std::vector<std::string> stopMessages;   // refused dropped paths
  std::vector<WalkProblem> problems;       // entries the walk skipped
  std::vector<std::string> addresses;      // handed to the list, in order

  // One record per line, "tag text"; a backslash and a line break inside the text are
  // escaped, since file names may hold both.
  std::string Serialize() const {
    std::string out;
    const auto line = [&out](char tag, std::string_view text) {
      out += tag;
      out += ' ';
      for (const char c : text) {
        if (c == '\\') {
          out += "\\\\";
        } else if (c == '\n') {
          out += "\\n";
        } else {
          out += c;
        }
      }
      out += '\n';
    };
    line('O', std::to_string(static_cast<int>(outcome)));
    for (const auto& path : reads) line('R', path);
    for (std::size_t i = 0; i < readFailures.size(); ++i) {
      line('E', std::to_string(readFailureErrors[i]));
      line('Q', readFailures[i]);
    }
    for (const auto& text : stopMessages) line('M', text);
    for (const auto& problem : problems) {
      line('K', std::to_string(static_cast<int>(problem.kind)));
      line('N', std::to_string(problem.errorNumber));
      line('P', problem.path);
    }
    for (const auto& address : addresses) line('A', address);
    return out;
  }

  static IntakeRecord Parse(std::string_view text) {
    IntakeRecord record;
    WalkProblem problem{};
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos || end < 2) throw std::runtime_error("broken record line");
      const char tag = text[0];
      std::string value;
      for (std::size_t i = 2; i < end; ++i) {
        if (text[i] == '\\' && i + 1 < end) {
          value += text[++i] == 'n' ? '\n' : '\\';
        } else {
          value += text[i];
        }
      }
      text.remove_prefix(end + 1);
      switch (tag) {
        case 'O': record.outcome = static_cast<IntakeOutcome>(std::stoi(value)); break;
        case 'R': record.reads.push_back(value); break;
        case 'E': record.readFailureErrors.push_back(std::stoi(value)); break;
        case 'Q': record.readFailures.push_back(value); break;
        case 'M': record.stopMessages.push_back(value); break;
        case 'K': problem.kind = static_cast<WalkProblemKind>(std::stoi(value)); break;
        case 'N': problem.errorNumber = std::stoi(value); break;
        case 'P': problem.path = value; record.problems.push_back(problem); break;
        case 'A': record.addresses.push_back(value); break;
        default: throw std::runtime_error("unknown record tag");
      }
    }
    return record;
  }
};

// An intake host that records everything and answers every read failure with "skip". Its
// opener writes down every file the intake opens, in order.
class FaultMatrixHost : public IntakeHost {
 public:
  explicit FaultMatrixHost(IntakeRecord& record) : record_(record), opener_(record) {}

  // Called with a walked folder's files before the first of them is scanned.
  std::function<void(const std::vector<std::string>&)> onFolderCollected;
  // Called whenever the intake asks whether to stop (after each listed folder, among others).
  std::function<void()> onKeepGoingAsked;

  const FileOpener& Opener() const { return opener_; }

  bool Take(const IntakeEvent& event) override {
    if (const auto* found = std::get_if<FoundEvent>(&event)) {
      for (std::size_t i = 0; i < found->addresses.Size(); ++i) record_.addresses.emplace_back(found->addresses.At(i));
    } else if (const auto* refused = std::get_if<RefusedEvent>(&event)) {
      record_.stopMessages.emplace_back(refused->text);
    } else if (const auto* walk = std::get_if<WalkProblemEvent>(&event)) {
      record_.problems.push_back(walk->problem);
    } else if (const auto* walked = std::get_if<WalkedEvent>(&event); walked != nullptr && onFolderCollected) {
      onFolderCollected(walked->files);
    }
    return true;
  }
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override {
    record_.readFailures.push_back(failure.path);
    record_.readFailureErrors.push_back(failure.errorNumber);
    return ReadFailureAnswer::Skip;
  }
  bool KeepGoing() override {
    if (onKeepGoingAsked) onKeepGoingAsked();
    return true;
  }

 private:
  class RecordingOpener final : public FileOpener {
   public:
    explicit RecordingOpener(IntakeRecord& record) : record_(record) {}
    ReadableFile Open(const std::string& path, Opening how, FolderCache& folders,
                      int& errorNumber) const override {
      record_.reads.push_back(path);
      return FileOpener::Open(path, how, folders, errorNumber);
    }

   private:
    IntakeRecord& record_;
  };

  IntakeRecord& record_;
  RecordingOpener opener_;
};

// The intake as the tests of its order see it: one file after the other on the calling
// thread, every file read whole and opened through the host's opener, so the record shows
// each read in turn.
inline IntakeSettings OneByOne() {
  IntakeSettings settings;
  settings.reading.wholeUpTo = UINT64_MAX;
  return settings;
}

// The intake as the command and the window run it: two jobs reading and scanning ahead, big
// files in windows. The host sees no reads.
inline IntakeSettings AsTheCommandRunsIt() {
  IntakeSettings settings;
  settings.jobs = 2;
  return settings;
}

struct ChildIntake {
  ChildOutcome child;
  IntakeRecord record;
};

// Takes the paths in as one drop, in a child under the watchdog.
inline ChildIntake TakeInInChild(const std::vector<std::string>& paths, const ChildSettings& settings = {},
                                 const std::function<void(FaultMatrixHost&)>& setUp = {},
                                 const IntakeSettings& intakeSettings = OneByOne()) {
  ChildIntake result;
  result.child = RunInChild(
      [&](int reportFd) {
        IntakeRecord record;
        FaultMatrixHost host(record);
        if (setUp) setUp(host);
        IntakeSettings recorded = intakeSettings;
        if (recorded.jobs <= 1) recorded.reading.opener = &host.Opener();
        Intake intake(recorded);
        record.outcome = intake.TakeIn(paths, host);
        WriteAll(reportFd, record.Serialize());
        return 0;
      },
      settings);
  if (!result.child.timedOut && result.child.exitCode == 0) result.record = IntakeRecord::Parse(result.child.report);
  return result;
}

// The same drop taken in one by one and as the command runs it: the parallel intake must show
// its host exactly what the one-by-one intake shows (all but the reads, which it does itself).
// Gives the one-by-one record; the tree must not change between the two.
inline ChildIntake TakeInBothWays(const std::vector<std::string>& paths, const ChildSettings& settings = {}) {
  ChildIntake oneByOne = TakeInInChild(paths, settings);
  const ChildIntake parallel = TakeInInChild(paths, settings, {}, AsTheCommandRunsIt());
  EXPECT_FALSE(parallel.child.timedOut) << "the parallel intake hung";
  EXPECT_EQ(parallel.child.exitCode, oneByOne.child.exitCode) << parallel.child.report;
  const IntakeRecord& a = oneByOne.record;
  const IntakeRecord& b = parallel.record;
  EXPECT_EQ(b.outcome, a.outcome) << "parallel intake";
  EXPECT_EQ(b.addresses, a.addresses) << "parallel intake";
  EXPECT_EQ(b.readFailures, a.readFailures) << "parallel intake";
  EXPECT_EQ(b.readFailureErrors, a.readFailureErrors) << "parallel intake";
  EXPECT_EQ(b.stopMessages, a.stopMessages) << "parallel intake";
  EXPECT_EQ(b.problems.size(), a.problems.size()) << "parallel intake";
  for (std::size_t i = 0; i < std::min(a.problems.size(), b.problems.size()); ++i) {
    EXPECT_EQ(b.problems[i].path, a.problems[i].path) << "parallel intake";
    EXPECT_EQ(b.problems[i].kind, a.problems[i].kind) << "parallel intake";
    EXPECT_EQ(b.problems[i].errorNumber, a.problems[i].errorNumber) << "parallel intake";
  }
  return oneByOne;
}

}  // namespace quorvex::testing
