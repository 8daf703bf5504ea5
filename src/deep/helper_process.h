// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// One running decoding helper, seen from the program: started, spoken to in frames with a
// time budget, killed and reaped. Whatever it sends is checked for its length here and for its
// meaning by the caller.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deep/guard_protocol.h"

namespace quorvex::deep::guard {

// The time a file's helper may still take; spent only while the program waits for it, never
// while the program's own side (scanning, waiting for the file's turn) holds things up.
// The reader may also be asked to give up (stopAsked, checked every few tenths of a second).
class Budget {
 public:
  explicit Budget(std::chrono::milliseconds total, std::function<bool()> stopAsked = {})
      : left_(total), stopAsked_(std::move(stopAsked)) {}
  std::chrono::nanoseconds Left() const noexcept { return left_; }
  void Spend(std::chrono::nanoseconds spent) noexcept { left_ -= spent; }
  bool Over() const noexcept { return left_ <= std::chrono::nanoseconds::zero(); }
  bool StopAsked() const { return stopAsked_ && stopAsked_(); }

 private:
  std::chrono::nanoseconds left_;
  std::function<bool()> stopAsked_;
};

class HelperProcess {
 public:
  enum class Io { Ok, Gone, Late, Stopped };
  // How the process ended.
  struct Ending {
    int signal = 0;    // the signal that ended it, or 0
    int exitCode = 0;  // when no signal did
  };

  // Starts a helper with the given address space and waits for its Hello; nullptr with
  // problem set (in the system's words) when that fails.
  static std::unique_ptr<HelperProcess> Start(std::uint64_t memoryBytes, std::string& problem);
  // Starts a helper without waiting for it: it loads its libraries and prepares its decoders
  // while the program goes on. nullptr with problem set when it cannot even be started.
  static std::unique_ptr<HelperProcess> Spawn(std::uint64_t memoryBytes, std::string& problem);
  // Waits for the Hello of a helper from Spawn (at once for one that said it); false with
  // problem set when it never comes.
  bool Greeted(std::string& problem);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  std::uint64_t MemoryBytes() const noexcept { return memoryBytes_; }

  Io Send(Frame type, std::string_view payload, Budget& budget);
  // The next frame; its payload stays valid until the next call. Gone also for a frame longer
  // than kMaxPayload.
  Io Receive(Frame& type, std::string_view& payload, Budget& budget);
  // Kills the process (unless it ended already) and reaps it.
  Ending Kill();

 private:
  HelperProcess(pid_t pid, int fd, std::uint64_t memoryBytes);
  // Waits until fd is ready for events: Ok, or Late or Stopped first.
  Io Wait(short events, Budget& budget) const;

  pid_t pid_;
  int fd_;
  std::uint64_t memoryBytes_;
  bool reaped_ = false;
  bool greeted_ = false;
  std::string path_;
  Ending ending_;
  std::vector<char> inbox_;
  std::size_t start_ = 0;  // of the first frame not yet handed out
  std::size_t used_ = 0;
};

}  // namespace quorvex::deep::guard
