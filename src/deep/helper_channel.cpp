// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/helper_channel.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvex::deep::guard {

namespace {

// The channel whose queue the timer and the fatal signals write out.
std::atomic<Channel*> flushed{nullptr};

void OnFlushTimer(int) {
  const int saved = errno;
  Channel::FlushAtSignal();
  errno = saved;
}

}  // namespace

Channel::Channel(int fd) : fd_(fd), queue_(std::make_unique_for_overwrite<char[]>(kQueueBytes)) {}

Channel::~Channel() {
  Channel* self = this;
  flushed.compare_exchange_strong(self, nullptr);
}

void Channel::WriteAll(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t sent = ::send(fd_, data, count, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      ::_exit(kExitProgramGone);
    }
    data += sent;
    count -= static_cast<std::size_t>(sent);
  }
}

void Channel::Send(Frame type, std::string_view payload) {
  const FrameHeader header{static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(payload.size())};
  const std::size_t frame = kHeaderBytes + payload.size();
  std::size_t end = committed_.load();
  if (end + frame > kQueueBytes) {
    Flush();
    end = 0;
  }
  if (frame > kQueueBytes) {
    // Longer than the queue (no decoder's frame is): straight out.
    writing_.store(true);
    WriteAll(reinterpret_cast<const char*>(&header), kHeaderBytes);
    WriteAll(payload.data(), payload.size());
    writing_.store(false);
    return;
  }
  std::memcpy(queue_.get() + end, &header, kHeaderBytes);
  if (!payload.empty()) std::memcpy(queue_.get() + end + kHeaderBytes, payload.data(), payload.size());
  committed_.store(end + frame);
}

void Channel::Flush() {
  writing_.store(true);
  const std::size_t from = sent_.load();
  const std::size_t end = committed_.load();
  if (end > from) WriteAll(queue_.get() + from, end - from);
  sent_.store(0);
  committed_.store(0);
  writing_.store(false);
}

void Channel::FlushEvery(std::chrono::milliseconds interval) {
  flushed.store(this);
  struct sigaction action{};
  action.sa_handler = OnFlushTimer;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(interval).count();
  const timeval every{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
  const itimerval timer{every, every};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

void Channel::FlushAtSignal() noexcept {
  Channel* const channel = flushed.load();
  if (channel == nullptr || channel->writing_.load()) return;
  std::size_t from = channel->sent_.load();
  const std::size_t end = channel->committed_.load();
  while (from < end) {
    const ssize_t sent = ::send(channel->fd_, channel->queue_.get() + from, end - from, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent <= 0) break;  // full for now, or the program is gone: the helper's own flow goes on
    from += static_cast<std::size_t>(sent);
  }
  channel->sent_.store(from);
}

void Channel::ReceiveExactly(char* into, std::size_t count) {
  while (count > 0) {
    const ssize_t got = ::recv(fd_, into, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ::_exit(kExitProgramGone);
    into += got;
    count -= static_cast<std::size_t>(got);
  }
}

FrameHeader Channel::ReceiveHeader() {
  // The program answers only what it has seen.
  Flush();
  FrameHeader header{};
  ReceiveExactly(reinterpret_cast<char*>(&header), kHeaderBytes);
  if (header.length > kMaxPayload) ::_exit(kExitNonsense);
  return header;
}

std::string Channel::ReceivePayload(const FrameHeader& header) {
  std::string payload(header.length, '\0');
  ReceiveExactly(payload.data(), payload.size());
  return payload;
}

std::ptrdiff_t ChannelSource::Read(char* into, std::size_t room, int& errorNumber) {
  if (error_ != 0) {
    errorNumber = error_;
    return -1;
  }
  if (room == 0) return 0;
  if (headRead_ < head_.size()) {
    const std::size_t count = std::min(room, head_.size() - headRead_);
    std::memcpy(into, head_.data() + headRead_, count);
    headRead_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  if (ended_) return 0;
  std::string want;
  AppendU32(want, static_cast<std::uint32_t>(std::min(room, kMaxPayload)));
  channel_.Send(Frame::Want, want);
  const FrameHeader header = channel_.ReceiveHeader();
  switch (static_cast<Frame>(header.type)) {
    case Frame::Bytes:
      if (header.length == 0 || header.length > room) ::_exit(kExitNonsense);
      channel_.ReceiveExactly(into, header.length);
      return static_cast<std::ptrdiff_t>(header.length);
    case Frame::End:
      if (header.length != 0) ::_exit(kExitNonsense);
      ended_ = true;
      return 0;
    case Frame::ReadFailed: {
      PayloadReader reader(channel_.ReceivePayload(header));
      std::uint32_t error = 0;
      if (!reader.U32(error) || !reader.Finished() || error == 0) ::_exit(kExitNonsense);
      error_ = static_cast<int>(error);
      errorNumber = error_;
      return -1;
    }
    default:
      ::_exit(kExitNonsense);
  }
}

void ChannelSink::BeginText(std::span<const std::string> chain) {
  payload_.clear();
  AppendChain(payload_, chain);
  channel_.Send(Frame::Begin, payload_);
}

bool ChannelSink::Text(std::string_view window) {
  while (!window.empty()) {
    const std::string_view piece = window.substr(0, kTextPiece);
    channel_.Send(Frame::Text, piece);
    window.remove_prefix(piece.size());
  }
  return true;  // the program stops a file by ending its helper
}

void ChannelSink::EndText() { channel_.Send(Frame::EndText, {}); }

void ChannelSink::Report(const Notice& notice) { channel_.Send(Frame::Notice, EncodeNotice(notice)); }

}  // namespace quorvex::deep::guard
