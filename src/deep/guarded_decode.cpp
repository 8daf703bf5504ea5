// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Decode through a helper process: the file's first bytes go to the helper with its request
// (a small file whole), the rest as it asks for them, and what it decodes comes back into the
// sink as if the decoders ran here. UTF-16 text needs none of the decoders' libraries: it is
// transcribed here, as the plain views read its runs.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "deep/block_source.h"
#include "deep/decode_context.h"
#include "deep/decode_helper.h"
#include "deep/deep_search.h"
#include "deep/guard_protocol.h"
#include "deep/helper_process.h"
#include "deep/leaf_decoders.h"

namespace quorvex::deep {

namespace {

using guard::Frame;
using guard::HelperProcess;

// Helpers wait here between files, one for every thread that decoded at once; a tree of small
// files starts them once, not once per file.
class HelperPool {
 public:
  std::unique_ptr<HelperProcess> Take(std::uint64_t memoryBytes, std::string& problem) {
    std::unique_ptr<HelperProcess> helper;
    {
      const std::lock_guard lock(mutex_);
      const auto fitting = std::find_if(idle_.begin(), idle_.end(),
                                        [memoryBytes](const auto& idle) { return idle->MemoryBytes() == memoryBytes; });
      if (fitting != idle_.end()) {
        helper = std::move(*fitting);
        idle_.erase(fitting);
      }
    }
    // One started ahead may still be loading; one that never gets ready is replaced.
    if (helper != nullptr && helper->Greeted(problem)) return helper;
    problem.clear();
    return HelperProcess::Start(memoryBytes, problem);
  }

  void Give(std::unique_ptr<HelperProcess> helper) {
    const std::lock_guard lock(mutex_);
    // More helpers than threads ever decode at once only if the memory limit changed.
    if (idle_.size() >= kMostIdle) idle_.erase(idle_.begin());
    idle_.push_back(std::move(helper));
  }

 private:
  static constexpr std::size_t kMostIdle = 64;
  std::mutex mutex_;
  std::vector<std::unique_ptr<HelperProcess>> idle_;
};

// Never destroyed: reader threads may decode until the process ends, and the helpers end of
// themselves when the end of the process closes their sockets.
HelperPool& Pool() {
  static HelperPool* const pool = new HelperPool;
  return *pool;
}

struct FaultForTests {
  std::mutex mutex;
  guard::Fault fault = guard::Fault::None;
  std::string marker;
};

FaultForTests& TestFault() {
  static FaultForTests* const fault = new FaultForTests;
  return *fault;
}

// One file on one helper.
class Session {
 public:
  enum class Outcome { Done, Stopped, Late, OutOfMemory, Gone };

  Session(HelperProcess& helper, ByteSource& source, TextSink& sink, const Limits& limits)
      : helper_(helper),
        source_(source),
        sink_(sink),
        budget_(std::chrono::seconds(std::max<std::uint32_t>(limits.secondsPerFile, 1)),
                [&sink] { return !sink.KeepGoing(); }) {}

  // Gone before the request was taken: the helper had ended while it waited in the pool.
  bool SendRequest(const guard::Request& request) {
    return helper_.Send(Frame::Request, guard::EncodeRequest(request), budget_) == HelperProcess::Io::Ok;
  }

  Outcome Run() {
    for (;;) {
      Frame type{};
      std::string_view payload;
      const HelperProcess::Io io = helper_.Receive(type, payload, budget_);
      if (io != HelperProcess::Io::Ok) return Broken(io);
      const std::optional<Outcome> outcome = Take(type, payload);
      if (outcome) return *outcome;
    }
  }

  // Reading the bytes pushed with the request failed: the helper's first Want learns it.
  void ReadAheadFailed(int errorNumber) noexcept { pendingError_ = errorNumber; }

  bool TextOpen() const noexcept { return textOpen_; }
  int ReadError() const noexcept { return readError_; }

 private:
  static Outcome Broken(HelperProcess::Io io) {
    switch (io) {
      case HelperProcess::Io::Late:
        return Outcome::Late;
      case HelperProcess::Io::Stopped:
        return Outcome::Stopped;
      default:
        return Outcome::Gone;
    }
  }

  // One frame; an outcome when the file ends with it.
  std::optional<Outcome> Take(Frame type, std::string_view payload) {
    guard::PayloadReader reader(payload);
    switch (type) {
      case Frame::Want: {
        std::uint32_t room = 0;
        if (!reader.U32(room) || !reader.Finished() || room == 0) return Outcome::Gone;
        return Answer(std::min<std::size_t>(room, kWindowBytes));
      }
      case Frame::Begin: {
        std::vector<std::string> chain;
        if (textOpen_ || !reader.Chain(chain) || !reader.Finished()) return Outcome::Gone;
        sink_.BeginText(chain);
        textOpen_ = true;
        return std::nullopt;
      }
      case Frame::Text:
        if (!textOpen_) return Outcome::Gone;
        if (!sink_.Text(payload)) return Outcome::Stopped;
        return std::nullopt;
      case Frame::EndText:
        if (!textOpen_ || !payload.empty()) return Outcome::Gone;
        textOpen_ = false;
        sink_.EndText();
        return std::nullopt;
      case Frame::Notice: {
        const std::optional<Notice> notice = guard::DecodeNotice(payload);
        if (textOpen_ || !notice) return Outcome::Gone;
        sink_.Report(*notice);
        return std::nullopt;
      }
      case Frame::Done: {
        std::uint32_t ignored = 0;  // the read error is the program's own to know
        if (textOpen_ || !reader.U32(ignored) || !reader.Finished()) return Outcome::Gone;
        return Outcome::Done;
      }
      case Frame::OutOfMemory:
        return Outcome::OutOfMemory;
      default:
        return Outcome::Gone;
    }
  }

  std::optional<Outcome> Answer(std::size_t room) {
    if (ended_) return Sent(helper_.Send(Frame::End, {}, budget_));
    if (!buffer_) buffer_ = NewWindowBuffer();
    int errorNumber = pendingError_;
    const std::ptrdiff_t got = pendingError_ != 0 ? -1 : source_.Read(buffer_.get(), room, errorNumber);
    if (got < 0) {
      ended_ = true;
      readError_ = errorNumber != 0 ? errorNumber : EIO;
      std::string payload;
      guard::AppendU32(payload, static_cast<std::uint32_t>(readError_));
      return Sent(helper_.Send(Frame::ReadFailed, payload, budget_));
    }
    if (got == 0) {
      ended_ = true;
      return Sent(helper_.Send(Frame::End, {}, budget_));
    }
    const auto count = std::min(static_cast<std::size_t>(got), room);
    return Sent(helper_.Send(Frame::Bytes, std::string_view(buffer_.get(), count), budget_));
  }

  std::optional<Outcome> Sent(HelperProcess::Io io) {
    if (io == HelperProcess::Io::Ok) return std::nullopt;
    return Broken(io);
  }

  HelperProcess& helper_;
  ByteSource& source_;
  TextSink& sink_;
  guard::Budget budget_;
  std::unique_ptr<char[]> buffer_;
  bool textOpen_ = false;
  bool ended_ = false;
  int readError_ = 0;
  int pendingError_ = 0;
};

// What the end of a helper that did not finish its file means for the file.
NoticeKind KindOfEnd(Session::Outcome outcome, const HelperProcess::Ending& ending) {
  if (outcome == Session::Outcome::Late || ending.signal == SIGXCPU) return NoticeKind::TimeLimit;
  if (outcome == Session::Outcome::OutOfMemory) return NoticeKind::MemoryLimit;
  return NoticeKind::DecoderCrashed;
}

// The file's first bytes into the request, up to kPushedBytes; true when that was all of it.
// A read failure is told to the helper at its first Want, as a failure of a later window is.
bool ReadAhead(ByteSource& source, guard::Request& request, int& errorNumber) {
  thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(guard::kPushedBytes);
  std::size_t held = 0;
  while (held < guard::kPushedBytes) {
    int error = 0;
    const std::ptrdiff_t got = source.Read(buffer.get() + held, guard::kPushedBytes - held, error);
    if (got < 0) {
      errorNumber = error != 0 ? error : EIO;
      break;
    }
    if (got == 0) {
      request.head.assign(buffer.get(), held);
      return true;
    }
    held += std::min(static_cast<std::size_t>(got), guard::kPushedBytes - held);
  }
  request.head.assign(buffer.get(), held);
  return false;
}

// UTF-16 text, transcribed in this process: the transcriber opens nothing and holds a window.
int TranscribeHere(ByteSource& source, TextSink& sink, const Limits& limits) {
  DecodeContext context(sink, limits);
  ByteSourceBlocks blocks(source, context);
  PeekedSource peeked(blocks);
  DecodeUtf16Text(context, peeked);
  return context.ReadError();
}

guard::Request RequestFor(Format format, const Limits& limits) {
  guard::Request request;
  request.format = format;
  request.limits = limits;
  FaultForTests& fault = TestFault();
  const std::lock_guard lock(fault.mutex);
  request.fault = fault.fault;
  request.faultMarker = fault.marker;
  return request;
}

}  // namespace

void SetHelperFaultForTests(guard::Fault fault, std::string marker) {
  FaultForTests& testFault = TestFault();
  const std::lock_guard lock(testFault.mutex);
  testFault.fault = fault;
  testFault.marker = std::move(marker);
}

std::string StartHelper(std::uint64_t memoryBytes) {
  std::string problem;
  std::unique_ptr<HelperProcess> helper = HelperProcess::Spawn(memoryBytes, problem);
  if (helper != nullptr) Pool().Give(std::move(helper));
  return problem;
}

int Decode(Format format, ByteSource& source, TextSink& sink, const Limits& limits) {
  if (format == Format::Plain) return 0;
  if (format == Format::Utf16) return TranscribeHere(source, sink, limits);
  guard::Request request = RequestFor(format, limits);
  int readAheadError = 0;
  request.whole = ReadAhead(source, request, readAheadError);
  std::string problem;
  std::unique_ptr<HelperProcess> helper = Pool().Take(limits.helperMemoryBytes, problem);
  if (helper == nullptr) {
    sink.Report(Notice{NoticeKind::DecodersMissing, {}, problem});
    return 0;
  }
  std::optional<Session> session(std::in_place, *helper, source, sink, limits);
  session->ReadAheadFailed(readAheadError);
  if (!session->SendRequest(request)) {
    // It ended while it waited: one fresh helper gets the file.
    helper = HelperProcess::Start(limits.helperMemoryBytes, problem);
    if (helper == nullptr) {
      sink.Report(Notice{NoticeKind::DecodersMissing, {}, problem});
      return 0;
    }
    session.emplace(*helper, source, sink, limits);
    session->ReadAheadFailed(readAheadError);
    if (!session->SendRequest(request)) {
      sink.Report(Notice{NoticeKind::DecoderCrashed, {}, {}});
      return 0;
    }
  }
  const Session::Outcome outcome = session->Run();
  if (outcome == Session::Outcome::Done) {
    Pool().Give(std::move(helper));
    return session->ReadError();
  }
  // The helper is in the middle of the file: it goes, and the next file gets a new one.
  const HelperProcess::Ending ending = helper->Kill();
  if (session->TextOpen()) sink.EndText();
  if (outcome != Session::Outcome::Stopped) sink.Report(Notice{KindOfEnd(outcome, ending), {}, {}});
  return session->ReadError();
}

}  // namespace quorvex::deep
