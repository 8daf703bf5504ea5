// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The helper's side of its socket to the program: the file's bytes pulled as the decoders ask
// for them, what they decode pushed back in frames (guard_protocol.h). When the program is
// gone or says something that makes no sense, the helper ends: it has nothing else to do.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "deep/deep_search.h"
#include "deep/guard_protocol.h"

namespace quorvex::deep::guard {

// The helper's exit statuses.
inline constexpr int kExitProgramGone = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoSandbox = 3;
inline constexpr int kExitNonsense = 4;
inline constexpr int kExitOutOfMemory = 5;

// Frames to the program are queued and go out together: when the helper is about to wait for
// the program (ReceiveHeader), when the queue is full, and, while a decoder works, every few
// milliseconds (a timer's signal) and at a fatal signal, so that what a decoder gave before it
// spins or crashes still reaches the program. A small mail's texts thus cost the program one
// wake-up instead of one per frame.
class Channel {
 public:
  explicit Channel(int fd);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  int Fd() const noexcept { return fd_; }
  void Send(Frame type, std::string_view payload);
  // Writes out what is queued.
  void Flush();
  // The next frame's header, once what is queued is out; ends the helper at the program's end
  // or on a frame too long.
  FrameHeader ReceiveHeader();
  void ReceiveExactly(char* into, std::size_t count);
  std::string ReceivePayload(const FrameHeader& header);

  // From now on the queue is written out every interval by a timer's signal, and at a fatal
  // signal (FlushAtSignal); set up before the sandbox, which refuses timers.
  void FlushEvery(std::chrono::milliseconds interval);
  // Writes out the whole frames queued, as far as the socket takes them at once; safe in a
  // signal handler. Nothing while the helper itself is writing.
  static void FlushAtSignal() noexcept;

 private:
  void WriteAll(const char* data, std::size_t count);

  // The queue's size: a decoded text's piece and its header fit.
  static constexpr std::size_t kQueueBytes = kTextPiece + 4096;

  int fd_;
  std::unique_ptr<char[]> queue_;
  // Whole frames end at committed_; those before sent_ are out. Written by the helper's own
  // flow and read by the signal handler, which may also move sent_ on.
  std::atomic<std::size_t> committed_{0};
  std::atomic<std::size_t> sent_{0};
  std::atomic<bool> writing_{false};  // the helper's own flow writes to the socket
};

// The file, from the program: the first bytes that came with the request, then a window at a
// time as the decoders ask.
class ChannelSource final : public ByteSource {
 public:
  // head: the bytes the request carried; whole: they are all of the file.
  ChannelSource(Channel& channel, std::string head, bool whole)
      : channel_(channel), head_(std::move(head)), ended_(whole) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int& errorNumber) override;

 private:
  Channel& channel_;
  std::string head_;
  std::size_t headRead_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

// The decoders' texts and notices, to the program.
class ChannelSink final : public TextSink {
 public:
  explicit ChannelSink(Channel& channel) : channel_(channel) {}
  void BeginText(std::span<const std::string> chain) override;
  bool Text(std::string_view window) override;
  void EndText() override;
  void Report(const Notice& notice) override;

 private:
  Channel& channel_;
  std::string payload_;
};

}  // namespace quorvex::deep::guard
