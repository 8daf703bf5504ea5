// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The one road from the intake worker to the UI thread, and back for answers.
//
// The worker posts messages in the order things happen; the UI thread takes them in that
// order. Addresses gather in an open batch first, which goes on the road when it is full,
// before anything else the worker posts, and, when the worker is busy elsewhere, when the UI
// thread finds it has waited long enough. A message that needs an answer (a refused path, a
// read failure) is followed by a wait for it. Stop() wakes every wait at once, so ending the
// program never hangs on a worker that waits for the UI, and the UI never waits for the
// worker except to join it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "extraction/intake.h"
#include "extraction/scanner.h"
#include "main_window/address_batch.h"

namespace quorvex {

struct IntakeMessage {
  enum class Kind {
    Addresses,    // addresses: in the order the scan found them
    Status,       // text
    StopMessage,  // text: a refused dropped path; waits for the acknowledgement
    ReadFailure,  // path, text: the question; waits for the answer
    Finished,     // outcome, text: what went wrong when the worker failed (else empty)
  };
  Kind kind = Kind::Status;
  AddressBatch addresses;
  std::string text;
  std::string path;
  IntakeOutcome outcome = IntakeOutcome::Completed;

  static IntakeMessage Of(Kind kind, std::string text = {}, std::string path = {}) {
    IntakeMessage message;
    message.kind = kind;
    message.text = std::move(text);
    message.path = std::move(path);
    return message;
  }
};

class IntakeChannel {
 public:
  // Addresses waiting for the UI thread beyond which the worker waits: keeps memory bounded
  // and the UI thread from being swamped when the scan is faster than the list.
  static constexpr std::size_t kMaxWaitingAddresses = 64 * 1024;
  // An open batch this big goes on the road at once.
  static constexpr std::size_t kBatchSize = 4096;

  // Called when the UI thread should come and take messages; it must only post (never call
  // into the UI directly), as it may run on the worker.
  explicit IntakeChannel(std::function<void()> wakeUi);

  // Worker side. Post hands on the open batch first; it returns false once stopped.
  bool Post(IntakeMessage message);
  void AddAddress(std::string_view address);
  // Waits for Answer() or Stop(); nullopt when stopped.
  std::optional<ReadFailureAnswer> WaitForAnswer();
  bool Stopped() const;

  // UI side.
  std::deque<IntakeMessage> TakeAll();
  // Puts the open batch on the road if it has waited this long.
  void HandOnOlderThan(std::chrono::milliseconds age);
  void Answer(ReadFailureAnswer answer);
  void Stop();
  // Ready for the next drop: empty, not stopped.
  void Reopen();

 private:
  // With the lock held; true when the UI thread must be woken.
  bool HandOnOpenBatch();
  // With the lock held: waits while too many addresses wait for the UI thread.
  void WaitForRoom(std::unique_lock<std::mutex>& lock);

  std::function<void()> wakeUi_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<IntakeMessage> messages_;
  AddressBatch openBatch_;
  std::chrono::steady_clock::time_point openBatchStarted_;
  std::size_t waitingAddresses_ = 0;
  std::optional<ReadFailureAnswer> answer_;
  bool wakePending_ = false;
  std::atomic<bool> stopped_{false};  // read without the lock on every address
};

}  // namespace quorvex
