// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The helper's side of its socket to the program: the file's bytes pulled as the decoders ask
// for them, what they decode pushed back in frames (guard_protocol.h). When the program is
// gone or says something that makes no sense, the helper ends: it has nothing else to do.
#include <cstddef>
#include <cstdint>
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

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) {}
  int Fd() const noexcept { return fd_; }
  void Send(Frame type, std::string_view payload);
  // The next frame's header; ends the helper at the program's end or on a frame too long.
  FrameHeader ReceiveHeader();
  void ReceiveExactly(char* into, std::size_t count);
  std::string ReceivePayload(const FrameHeader& header);

 private:
  int fd_;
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
