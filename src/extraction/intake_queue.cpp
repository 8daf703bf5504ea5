// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/intake_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace quorvex {

namespace {

// Files ready at the front before a waiting consumer is woken.
constexpr std::size_t kWakeBatch = 32;
// Pieces a big file may hold before its turn; its reader then waits for the turn.
constexpr std::size_t kPiecesHeldAhead = 2;
// Spare room for addresses kept for reuse: how many, and how big each may be.
constexpr std::size_t kMostSpare = 256;
constexpr std::size_t kLargestSpare = 64 * 1024;

}  // namespace

// Where a reader's questions and pieces go: into its file's slot, for the consumer to take in
// order.
class IntakeQueue::SlotTurn final : public ReadTurn {
 public:
  SlotTurn(IntakeQueue& queue, FileSlot& slot) : queue_(queue), slot_(slot) {}

  ReadFailureAnswer Ask(const ReadFailure& failure) override {
    std::unique_lock lock(queue_.mutex_);
    slot_.question = failure;
    slot_.questionTaken = false;
    slot_.answer.reset();
    queue_.NotifyConsumer(lock, true);
    lock.lock();
    queue_.workChanged_.wait(lock, [this] { return queue_.ending_ || slot_.answer.has_value(); });
    // An intake that is ending takes nothing more from this file.
    const ReadFailureAnswer answer = queue_.ending_ ? ReadFailureAnswer::Skip : *slot_.answer;
    slot_.question.reset();
    slot_.answer.reset();
    return answer;
  }

  bool HandOn(FileFindings& piece) override {
    std::unique_lock lock(queue_.mutex_);
    queue_.workChanged_.wait(lock, [this] {
      return queue_.ending_ || &queue_.files_.front() == &slot_ || slot_.pieces.size() < kPiecesHeldAhead;
    });
    if (queue_.ending_) return false;
    const std::size_t held = piece.addresses.HeldBytes();
    slot_.heldBytes += held;
    queue_.bytesInFlight_ += held;
    slot_.pieces.push_back(std::move(piece));
    piece = queue_.SpareFindings();
    queue_.NotifyConsumer(lock, true);
    return true;
  }

 private:
  IntakeQueue& queue_;
  FileSlot& slot_;
};

IntakeQueue::IntakeQueue(const QueueLimits& limits, const ReadSettings& reading, ProgressCounters& progress,
                         std::function<void()> wake)
    : limits_(limits), reading_(reading), progress_(progress), wake_(std::move(wake)) {
  const unsigned count = std::max(1u, limits_.readers);
  readers_.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) readers_.emplace_back([this] { ReaderLoop(); });
  } catch (...) {
    End();
    throw;
  }
}

IntakeQueue::~IntakeQueue() { End(); }

bool IntakeQueue::PushFiles(std::vector<FileToRead>& files) {
  std::unique_lock lock(mutex_);
  if (ending_) return false;
  for (FileToRead& file : files) {
    FileSlot& slot = files_.emplace_back();
    slot.path = std::move(file.path);
    slot.how = file.how;
  }
  files.clear();
  const bool wakeReaders = readersWaiting_ > 0 && HasRoom();
  lock.unlock();
  if (wakeReaders) workChanged_.notify_all();
  return true;
}

bool IntakeQueue::PushSteps(std::vector<IntakeStep>& steps) {
  std::unique_lock lock(mutex_);
  if (ending_) return false;
  for (IntakeStep& step : steps) steps_.push_back(std::move(step));
  steps.clear();
  NotifyConsumer(lock, false);
  return true;
}

void IntakeQueue::Close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  if (consumerWaiting_) {
    lock.unlock();
    readyChanged_.notify_all();
    return;
  }
  const bool wake = wake_ && !wakePending_;
  wakePending_ = wakePending_ || wake;
  lock.unlock();
  if (wake) wake_();
}

bool IntakeQueue::Ending() const {
  const std::lock_guard lock(mutex_);
  return ending_;
}

IntakeQueue::Next IntakeQueue::Take(std::vector<Item>& items, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  wakePending_ = false;
  const auto canGoOn = [this] { return ending_ || FrontReady() || (closed_ && steps_.empty()); };
  if (!canGoOn()) {
    if (wait.count() <= 0) return Next::NotYet;
    consumerWaiting_ = true;
    const bool ready = readyChanged_.wait_for(lock, wait, canGoOn);
    consumerWaiting_ = false;
    if (!ready) return Next::NotYet;
  }
  if (ending_ || steps_.empty()) return Next::End;

  bool tookPiece = false;
  while (!steps_.empty()) {
    if (steps_.front().kind != IntakeStep::Kind::File) {
      Item& item = items.emplace_back();
      item.step = std::move(steps_.front());
      steps_.pop_front();
      continue;
    }
    FileSlot& slot = files_.front();
    while (!slot.pieces.empty()) {
      Item& item = items.emplace_back();
      item.kind = Item::Kind::Piece;
      const std::size_t held = slot.pieces.front().addresses.HeldBytes();
      slot.heldBytes -= held;
      takenBytes_ += held;
      item.piece = std::move(slot.pieces.front());
      slot.pieces.pop_front();
      const bool lastOfFile = slot.state == FileSlot::State::Done && slot.pieces.empty();
      item.path = lastOfFile ? std::move(slot.path) : slot.path;
      tookPiece = true;
    }
    if (slot.question && !slot.questionTaken) {
      slot.questionTaken = true;
      Item& item = items.emplace_back();
      item.kind = Item::Kind::Question;
      item.path = slot.path;
      item.failure = *slot.question;
      break;
    }
    if (slot.state != FileSlot::State::Done) break;
    steps_.pop_front();
    files_.pop_front();
    --claimIndex_;  // the file was claimed, so the cursor stood behind it
    --readyFiles_;
    ++takenFiles_;
  }
  lock.unlock();
  // A big file's reader may wait for its turn, which may have come now.
  if (tookPiece) workChanged_.notify_all();
  return items.empty() ? Next::NotYet : Next::Items;
}

void IntakeQueue::Answer(ReadFailureAnswer answer) {
  {
    const std::lock_guard lock(mutex_);
    if (files_.empty() || !files_.front().question) return;
    files_.front().answer = answer;
  }
  workChanged_.notify_all();
}

void IntakeQueue::GiveBack(std::vector<Item>& items) {
  bool wakeReaders = false;
  {
    const std::lock_guard lock(mutex_);
    // What the consumer has handled frees its room only now: until then it is in flight.
    filesInFlight_ -= takenFiles_;
    bytesInFlight_ -= takenBytes_;
    takenFiles_ = 0;
    takenBytes_ = 0;
    wakeReaders = readersWaiting_ > 0 && HasRoomToWake();
    for (Item& item : items) {
      if (item.kind != Item::Kind::Piece || spare_.size() >= kMostSpare) continue;
      if (item.piece.addresses.HeldBytes() > kLargestSpare) continue;
      item.piece.Clear();
      spare_.push_back(std::move(item.piece));
    }
  }
  items.clear();
  if (wakeReaders) workChanged_.notify_all();
}

void IntakeQueue::End() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  readyChanged_.notify_all();
  workChanged_.notify_all();
  for (std::thread& reader : readers_) {
    if (reader.joinable()) reader.join();
  }
}

bool IntakeQueue::FrontReady() const {
  if (steps_.empty()) return false;
  if (steps_.front().kind != IntakeStep::Kind::File) return true;
  if (files_.empty()) return false;
  const FileSlot& slot = files_.front();
  return !slot.pieces.empty() || (slot.question && !slot.questionTaken) || slot.state == FileSlot::State::Done;
}

bool IntakeQueue::HasRoom() const {
  return filesInFlight_ < limits_.maxFilesInFlight && bytesInFlight_ < limits_.maxBytesInFlight;
}

bool IntakeQueue::HasRoomToWake() const {
  return filesInFlight_ <= limits_.maxFilesInFlight / 2 && bytesInFlight_ <= limits_.maxBytesInFlight / 2;
}

bool IntakeQueue::WorthWakingConsumer() const {
  if (!FrontReady()) return false;
  if (steps_.front().kind != IntakeStep::Kind::File) return true;
  return readyFiles_ >= kWakeBatch || working_ == 0 || claimIndex_ == files_.size() || !HasRoom();
}

void IntakeQueue::NotifyConsumer(std::unique_lock<std::mutex>& lock, bool always) {
  if (!(always ? FrontReady() : WorthWakingConsumer())) {
    lock.unlock();
    return;
  }
  if (consumerWaiting_) {
    lock.unlock();
    readyChanged_.notify_one();
    return;
  }
  const bool wake = wake_ && !wakePending_;
  wakePending_ = wakePending_ || wake;
  lock.unlock();
  if (wake) wake_();
}

FileFindings IntakeQueue::SpareFindings() {
  if (spare_.empty()) return {};
  FileFindings findings = std::move(spare_.back());
  spare_.pop_back();
  return findings;
}

IntakeQueue::FileSlot* IntakeQueue::Claim() {
  if (!HasRoom() || claimIndex_ >= files_.size()) return nullptr;
  FileSlot& slot = files_[claimIndex_++];
  slot.state = FileSlot::State::Claimed;
  ++filesInFlight_;
  ++working_;
  return &slot;
}

void IntakeQueue::ReaderLoop() {
  if (limits_.readerNiceness > 0) {
    // Per thread on Linux; raising one's own nice value needs no privilege. Best effort.
    const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(19, now + limits_.readerNiceness));
  }
  FileReader reader(reading_, &progress_);
  std::unique_lock lock(mutex_);
  while (!ending_) {
    FileSlot* const slot = Claim();
    if (slot == nullptr) {
      ++readersWaiting_;
      workChanged_.wait(lock);
      --readersWaiting_;
      continue;
    }
    FileFindings findings = SpareFindings();
    lock.unlock();
    SlotTurn turn(*this, *slot);
    reader.Read(slot->path, slot->how, findings, turn);
    lock.lock();
    const std::size_t held = findings.addresses.HeldBytes();
    slot->heldBytes += held;
    bytesInFlight_ += held;
    slot->pieces.push_back(std::move(findings));
    slot->state = FileSlot::State::Done;
    --working_;
    ++readyFiles_;
    NotifyConsumer(lock, false);
    lock.lock();
  }
}

}  // namespace quorvex
