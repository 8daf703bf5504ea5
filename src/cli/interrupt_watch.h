// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// SIGINT and SIGTERM end a run without losing what it found: the handler only notes the
// signal and writes a byte into a pipe (a self-pipe), both safe inside a signal handler. The
// command's loop waits on that pipe, which the intake also writes to when it has something
// ready, and so learns of the signal at once, on its own thread, where it can write the list.
// A second signal of the same kind ends the program the ordinary way.

namespace quorvex::cli {

class InterruptWatch {
 public:
  // Installs the handlers; once per process. False when the pipe could not be made (the
  // signals then keep their ordinary effect).
  bool Install() noexcept;

  // The signal that arrived (SIGINT or SIGTERM), or 0.
  int Signal() const noexcept;
  // Wakes the waiting loop; safe from any thread.
  void Wake() const noexcept;
  // Waits until woken (by Wake or a signal) or timeoutMs passed (-1: no limit), then empties
  // the pipe.
  void Wait(int timeoutMs) const noexcept;
};

// The status a run ends with after the signal: 128 + its number, as a shell reports it.
int InterruptedStatus(int signal) noexcept;
// "SIGINT" or "SIGTERM".
const char* SignalName(int signal) noexcept;

}  // namespace quorvex::cli
