#include "main_window/intake_channel.h"

#include <utility>

namespace quorvex {

IntakeChannel::IntakeChannel(std::function<void()> wakeUi) : wakeUi_(std::move(wakeUi)) {}

bool IntakeChannel::Post(IntakeMessage message) {
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || waitingAddresses_ < kMaxWaitingAddresses; });
    if (stopped_) return false;
    waitingAddresses_ += message.addresses.Size();
    messages_.push_back(std::move(message));
    if (!wakePending_) wakePending_ = wake = true;
  }
  if (wake) wakeUi_();
  return true;
}

std::optional<ReadFailureAnswer> IntakeChannel::WaitForAnswer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || answer_.has_value(); });
  if (stopped_) return std::nullopt;
  return std::exchange(answer_, std::nullopt);
}

bool IntakeChannel::Stopped() const { return stopped_.load(std::memory_order_relaxed); }

std::deque<IntakeMessage> IntakeChannel::TakeAll() {
  std::deque<IntakeMessage> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(messages_);
    waitingAddresses_ = 0;
    wakePending_ = false;
  }
  changed_.notify_all();
  return taken;
}

void IntakeChannel::Answer(ReadFailureAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  changed_.notify_all();
}

void IntakeChannel::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void IntakeChannel::Reopen() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  waitingAddresses_ = 0;
  answer_.reset();
  wakePending_ = false;
  stopped_ = false;
}

}  // namespace quorvex
