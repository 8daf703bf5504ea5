// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-decode: the decoders of deep search in a process of their own, started by the
// program (decode_helper.h) with its socket as descriptor 3. It prepares the decoders, walls
// itself in (helper_sandbox.h), says Hello, and then decodes one file after the other until
// the program closes the socket.
//
//   quorvex-decode --memory BYTES [--ctype LOCALE]
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "deep/decode_here.h"
#include "deep/guard_protocol.h"
#include "deep/helper_channel.h"
#include "deep/helper_sandbox.h"
#include "deep/view_source.h"

namespace {

using namespace quorvex::deep;
using namespace quorvex::deep::guard;

constexpr int kChannelFd = 3;

// The faults tests ask for (guard::Fault), played on a file whose bytes begin with the marker:
// its bytes come back as a text of the member "vor dem Fehler", and then the fault happens.
class FaultPlayer {
 public:
  FaultPlayer(const Request& request, std::uint64_t memoryBytes) : request_(request), memoryBytes_(memoryBytes) {}

  // Reads the whole file (tests' files are small); true when the fault was played and the
  // file is done.
  bool Play(ByteSource& source, TextSink& sink) {
    char window[4096];
    int errorNumber = 0;
    for (std::ptrdiff_t got; (got = source.Read(window, sizeof window, errorNumber)) > 0;) {
      bytes_.append(window, static_cast<std::size_t>(got));
    }
    if (!std::string_view(bytes_).starts_with(request_.faultMarker)) return false;
    if (request_.fault != Fault::TrySandbox) {
      // What a decoder gave before it failed: the program must keep it.
      const std::string chain[] = {"vor dem Fehler"};
      sink.BeginText(chain);
      sink.Text(bytes_);
      sink.EndText();
    }
    switch (request_.fault) {
      case Fault::Crash:
        std::abort();
      case Fault::Spin:
        for (std::uint64_t turns = 0;; ++turns) {
          asm volatile("" : "+r"(turns));  // not a loop the compiler may call undefined
        }
      case Fault::Balloon: {
        // Touched, so that it is memory and not just promised; without an address space limit
        // (AddressSanitizer) the limit is played.
        std::vector<std::unique_ptr<char[]>> held;
        for (std::uint64_t total = 0;; total += kPiece) {
          if (total > memoryBytes_) throw std::bad_alloc();
          held.push_back(std::make_unique<char[]>(kPiece));
        }
      }
      case Fault::TrySandbox:
        TrySandbox(sink);
        return true;
      case Fault::None:
        break;
    }
    return false;
  }

  std::string_view Bytes() const noexcept { return bytes_; }

 private:
  static constexpr std::size_t kPiece = std::size_t{16} << 20;

  static void TrySandbox(TextSink& sink) {
    std::string result;
    errno = 0;
    const int file = ::open("/etc/passwd", O_RDONLY | O_CLOEXEC);
    result += "open=" + std::to_string(file >= 0 ? 0 : errno);
    errno = 0;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    result += " socket=" + std::to_string(socket >= 0 ? 0 : errno);
    errno = 0;
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execve("/bin/true", argv, environ);
    result += " execve=" + std::to_string(errno);
    errno = 0;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    result += " fork=" + std::to_string(child >= 0 ? 0 : errno);
    sink.BeginText({});
    sink.Text(result);
    sink.EndText();
  }

  const Request& request_;
  std::uint64_t memoryBytes_;
  std::string bytes_;
};

int DecodeOne(Channel& channel, Request& request, std::uint64_t memoryBytes) {
  ChannelSource source(channel, std::move(request.head), request.whole);
  ChannelSink sink(channel);
  if (request.fault == Fault::None) return DecodeHere(request.format, source, sink, request.limits);
  FaultPlayer player(request, memoryBytes);
  if (player.Play(source, sink)) return 0;
  ViewSource held(player.Bytes());
  return DecodeHere(request.format, held, sink, request.limits);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t memoryBytes = 0;
  const char* ctype = "C";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--memory") memoryBytes = std::strtoull(argv[i + 1], nullptr, 10);
    if (name == "--ctype") ctype = argv[i + 1];
  }
  if (memoryBytes == 0 || ::fcntl(kChannelFd, F_GETFD) < 0) {
    std::fprintf(stderr, "quorvex-decode: wird vom Programm gestartet, nicht von Hand\n");
    return kExitUsage;
  }
  // Nothing else the program had open is the helper's business.
  ::close_range(kChannelFd + 1, ~0U, 0);
  std::setlocale(LC_CTYPE, ctype);
  PrepareDecoders();
  Channel channel(kChannelFd);
  // What a decoder gives reaches the program within this long, also when it then spins.
  channel.FlushEvery(std::chrono::milliseconds(20));
  const std::string problem = EnterSandbox(memoryBytes);
  if (!problem.empty()) {
    std::fprintf(stderr, "quorvex-decode: keine Abschirmung (%s)\n", problem.c_str());
    return kExitNoSandbox;
  }
  ReportMemoryDeathsOn(kChannelFd, memoryBytes);

  std::string hello;
  AppendU32(hello, kProtocolVersion);
  channel.Send(Frame::Hello, hello);
  for (;;) {
    const FrameHeader header = channel.ReceiveHeader();
    if (static_cast<Frame>(header.type) != Frame::Request) ::_exit(kExitNonsense);
    std::optional<Request> request = DecodeRequest(channel.ReceivePayload(header));
    if (!request) ::_exit(kExitNonsense);
    AllowProcessorTime(request->limits.secondsPerFile);
    int readError = 0;
    try {
      readError = DecodeOne(channel, *request, memoryBytes);
    } catch (const std::bad_alloc&) {
      channel.Send(Frame::OutOfMemory, {});
      channel.Flush();
      ::_exit(kExitOutOfMemory);
    }
    std::string done;
    AppendU32(done, static_cast<std::uint32_t>(readError));
    channel.Send(Frame::Done, done);
  }
}
