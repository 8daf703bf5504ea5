// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/intake_channel.h"

#include <utility>

namespace quorvex {

IntakeChannel::IntakeChannel(std::function<void()> wakeUi) : wakeUi_(std::move(wakeUi)) {}

void IntakeChannel::WaitForRoom(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return stopped_ || waitingAddresses_ < kMaxWaitingAddresses; });
}

bool IntakeChannel::HandOnOpenBatch() {
  if (openBatch_.Empty()) return false;
  waitingAddresses_ += openBatch_.Size();
  IntakeMessage message = IntakeMessage::Of(IntakeMessage::Kind::Addresses);
  std::swap(message.addresses, openBatch_);
  messages_.push_back(std::move(message));
  if (wakePending_) return false;
  wakePending_ = true;
  return true;
}

bool IntakeChannel::Post(IntakeMessage message) {
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    WaitForRoom(lock);
    if (stopped_) return false;
    wake = HandOnOpenBatch();
    waitingAddresses_ += message.addresses.Size();
    messages_.push_back(std::move(message));
    if (!wakePending_) wakePending_ = wake = true;
  }
  if (wake) wakeUi_();
  return true;
}

void IntakeChannel::AddAddress(std::string_view address) {
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (openBatch_.Empty()) openBatchStarted_ = std::chrono::steady_clock::now();
    openBatch_.Append(address);
    if (openBatch_.Size() < kBatchSize) return;
    WaitForRoom(lock);
    if (stopped_) return;
    wake = HandOnOpenBatch();
  }
  if (wake) wakeUi_();
}

void IntakeChannel::HandOnOlderThan(std::chrono::milliseconds age) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (openBatch_.Empty() || std::chrono::steady_clock::now() - openBatchStarted_ < age) return;
    wake = HandOnOpenBatch();
  }
  if (wake) wakeUi_();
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
  openBatch_.Clear();
  waitingAddresses_ = 0;
  answer_.reset();
  wakePending_ = false;
  stopped_ = false;
}

}  // namespace quorvex
