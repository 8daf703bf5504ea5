#pragma once
// The one road from the intake worker to the UI thread, and back for answers.
//
// The worker posts messages in the order things happen; the UI thread takes them in that
// order. A message that needs an answer (a refused path, a read failure) is followed by a
// wait for it. Stop() wakes every wait at once, so ending the program never hangs on a
// worker that waits for the UI, and the UI never waits for the worker except to join it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "main_window/address_batch.h"
#include "extraction/scanner.h"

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

  // Called on the worker thread when the UI thread should come and take messages; it must
  // only post (never call into the UI directly).
  explicit IntakeChannel(std::function<void()> wakeUi);

  // Worker side. Post returns false once the channel is stopped.
  bool Post(IntakeMessage message);
  // Waits for Answer() or Stop(); nullopt when stopped.
  std::optional<ReadFailureAnswer> WaitForAnswer();
  bool Stopped() const;

  // UI side.
  std::deque<IntakeMessage> TakeAll();
  void Answer(ReadFailureAnswer answer);
  void Stop();
  // Ready for the next drop: empty, not stopped.
  void Reopen();

 private:
  std::function<void()> wakeUi_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<IntakeMessage> messages_;
  std::size_t waitingAddresses_ = 0;
  std::optional<ReadFailureAnswer> answer_;
  bool wakePending_ = false;
  std::atomic<bool> stopped_{false};  // read without the lock on every address
};

}  // namespace quorvex
