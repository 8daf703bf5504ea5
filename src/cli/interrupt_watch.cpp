// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "util/readable_file.h"

namespace quorvex::cli {
namespace {

volatile std::sig_atomic_t gSignal = 0;
int gPipe[2] = {-1, -1};  // wakes the loop; emptied by it
int gStop[2] = {-1, -1};  // readable for good once a signal came: ends the streams

extern "C" void NoteSignal(int signal) {
  const int savedErrno = errno;
  gSignal = signal;
  const char byte = 1;
  // Non-blocking: a full pipe already holds a wake-up.
  [[maybe_unused]] ssize_t ignored = ::write(gPipe[1], &byte, 1);
  ignored = ::write(gStop[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

bool InterruptWatch::Install() noexcept {
  if (gPipe[0] >= 0) return true;
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (::pipe2(gStop, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    return false;
  }
  EndStreamsWhenReadable(gStop[0]);
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  ::sigemptyset(&action.sa_mask);
  // Reads and writes go on after the handler; a stream waiting for its writer ends through
  // the stop pipe. The second signal of a kind finds the ordinary action back in place.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  return true;
}

int InterruptWatch::Signal() const noexcept { return gSignal; }

void InterruptWatch::Wake() const noexcept {
  if (gPipe[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(gPipe[1], &byte, 1);
}

void InterruptWatch::Wait(int timeoutMs) const noexcept {
  if (gPipe[0] < 0) return;
  pollfd waiting{gPipe[0], POLLIN, 0};
  ::poll(&waiting, 1, timeoutMs);
  char bytes[256];
  while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
  }
}

int InterruptedStatus(int signal) noexcept { return 128 + signal; }

const char* SignalName(int signal) noexcept { return signal == SIGTERM ? "SIGTERM" : "SIGINT"; }

}  // namespace quorvex::cli
