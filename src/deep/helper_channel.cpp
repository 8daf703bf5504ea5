// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/helper_channel.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvex::deep::guard {

void Channel::Send(Frame type, std::string_view payload) {
  const FrameHeader header{static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(payload.size())};
  const char* head = reinterpret_cast<const char*>(&header);
  std::size_t headLeft = kHeaderBytes;
  std::string_view rest = payload;
  while (headLeft > 0 || !rest.empty()) {
    iovec parts[2] = {{const_cast<char*>(head), headLeft}, {const_cast<char*>(rest.data()), rest.size()}};
    msghdr message{};
    message.msg_iov = headLeft > 0 ? parts : parts + 1;
    message.msg_iovlen = headLeft > 0 ? 2 : 1;
    const ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      ::_exit(kExitProgramGone);
    }
    auto count = static_cast<std::size_t>(sent);
    const std::size_t fromHead = std::min(count, headLeft);
    head += fromHead;
    headLeft -= fromHead;
    count -= fromHead;
    rest.remove_prefix(count);
  }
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
