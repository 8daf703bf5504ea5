// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/intake_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>

namespace quorvex {

namespace {

// Files ready at the front before a waiting consumer is woken.
constexpr std::size_t kWakeBatch = 32;
// Pieces a big file may hold before its turn; its reader then waits for the turn. With pieces
// of 4 MB, a file of 20 or 30 MB is read to its end meanwhile, as the other readers go on.
constexpr std::size_t kPiecesHeldAhead = 8;
// Opening and reading a small file (or a window of a big one) from memory takes a few
// microseconds; from a disk or a network file system, even a fast one, about a tenth of a
// millisecond or more.
constexpr std::chrono::nanoseconds kSlowRead = std::chrono::microseconds(50);
// How much one file counts in the moving average of read times: a few dozen files decide.
constexpr int kReadTimeWeight = 16;
// Spare room for addresses kept for reuse: how many, how big each may be, and how much in all.
// A part of a huge file may hold megabytes of addresses; made afresh for every part, that
// room would come from the system, its pages zeroed, each time.
constexpr std::size_t kMostSpare = 256;
constexpr std::size_t kLargestSpare = 4 * 1024 * 1024;
constexpr std::size_t kMostSpareBytes = 16 * 1024 * 1024;

}  // namespace

// Where a reader's questions, pieces and parts go: into its file's slot, for the consumer to
// take in order. index: the piece the reader is working on.
class IntakeQueue::SlotTurn final : public ReadTurn {
 public:
  SlotTurn(IntakeQueue& queue, FileSlot& slot, std::uint64_t index) : queue_(queue), slot_(slot), index_(index) {}

  // Asked once everything before this piece has been taken, one question at a time.
  ReadFailureAnswer Ask(const ReadFailure& failure) override {
    std::unique_lock lock(queue_.mutex_);
    queue_.workChanged_.wait(lock, [this] {
      return queue_.ending_ || (slot_.piecesTaken == index_ && !slot_.question && &queue_.files_.front() == &slot_);
    });
    if (queue_.ending_) return ReadFailureAnswer::Skip;
    slot_.question = std::make_unique<Question>(Question{failure, index_, false, std::nullopt});
    queue_.NotifyConsumer(lock, true);
    lock.lock();
    queue_.workChanged_.wait(lock, [this] { return queue_.ending_ || slot_.question->answer.has_value(); });
    // An intake that is ending takes nothing more from this file.
    const ReadFailureAnswer answer = queue_.ending_ ? ReadFailureAnswer::Skip : *slot_.question->answer;
    slot_.question.reset();
    lock.unlock();
    queue_.workChanged_.notify_all();  // the next question of the file may come
    return answer;
  }

  bool KeepGoing() override { return !queue_.Ending(); }

  bool HandOn(FileFindings& piece) override {
    std::unique_lock lock(queue_.mutex_);
    queue_.workChanged_.wait(lock, [this] {
      return queue_.ending_ || &queue_.files_.front() == &slot_ || slot_.pieces.size() < kPiecesHeldAhead;
    });
    if (queue_.ending_) return false;
    queue_.PutPiece(slot_, index_++, std::move(piece));
    piece = queue_.SpareFindings();
    queue_.NotifyConsumer(lock, true);
    return true;
  }

  std::uint64_t Split(std::shared_ptr<ReadableFile> file, std::uint64_t partBytes) override {
    if (queue_.limits_.readers < 2 || partBytes == 0) return 1;
    const std::uint64_t parts = (file->SizeHint() + partBytes - 1) / partBytes;
    if (parts < 2) return 1;
    auto split = std::make_unique<SplitParts>();
    split->file = std::move(file);
    split->partsLeft = parts;  // the first one among them, scanned by this reader
    {
      const std::lock_guard lock(queue_.mutex_);
      slot_.split = std::move(split);
      for (std::uint64_t index = 1; index < parts; ++index) queue_.partJobs_.push_back(PartJob{&slot_, index});
      ++queue_.partsInFlight_;
    }
    queue_.workChanged_.notify_all();
    return parts;
  }

 private:
  IntakeQueue& queue_;
  FileSlot& slot_;
  std::uint64_t index_;
};

IntakeQueue::IntakeQueue(const QueueLimits& limits, const ReadSettings& reading, ProgressCounters& progress,
                         std::function<void()> wake)
    : limits_(limits), reading_(reading), progress_(progress), wake_(std::move(wake)) {
  const unsigned count = std::max(1u, limits_.readers);
  readers_.reserve(count + limits_.waitingReaders);
  try {
    for (unsigned i = 0; i < count; ++i) readers_.emplace_back([this] { ReaderLoop(false); });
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
  for (IntakeStep& step : steps) AppendStep(steps_, std::move(step));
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
  // Not more at a time than a consumer that must stay responsive handles in a few milliseconds.
  while (!steps_.empty() && items.size() < kMostTaken) {
    FilesStep* const files = std::get_if<FilesStep>(&steps_.front());
    if (files == nullptr) {
      items.emplace_back(std::move(steps_.front()));
      steps_.pop_front();
      continue;
    }
    assert(!files_.empty());  // a FilesStep follows its files into the queue
    FileSlot& slot = files_.front();
    while (!slot.pieces.empty() && slot.pieces.front().ready && items.size() < kMostTaken) {
      takenBytes_ += slot.pieces.front().findings.addresses.HeldBytes();
      FileFindings piece = std::move(slot.pieces.front().findings);
      slot.pieces.pop_front();
      ++slot.piecesTaken;
      if (slot.split) ++takenParts_;
      const bool lastOfFile = slot.state == FileSlot::State::Done && slot.pieces.empty();
      items.emplace_back(PieceItem{lastOfFile ? std::move(slot.path) : slot.path, std::move(piece)});
      tookPiece = true;
    }
    if (slot.question && !slot.question->taken && slot.question->piece == slot.piecesTaken) {
      slot.question->taken = true;
      items.emplace_back(QuestionItem{slot.question->failure});
      break;
    }
    if (slot.state != FileSlot::State::Done || !slot.pieces.empty()) break;
    if (--files->count == 0) steps_.pop_front();
    files_.pop_front();
    assert(claimIndex_ > 0 && readyFiles_ > 0);
    --claimIndex_;  // the file was claimed, so the cursor stood behind it
    --readyFiles_;
    ++takenFiles_;
  }
  CheckCounts();
  lock.unlock();
  // A big file's reader may wait for its turn, which may have come now.
  if (tookPiece) workChanged_.notify_all();
  return items.empty() ? Next::NotYet : Next::Items;
}

void IntakeQueue::Answer(ReadFailureAnswer answer) {
  {
    const std::lock_guard lock(mutex_);
    if (files_.empty() || !files_.front().question) return;
    files_.front().question->answer = answer;
  }
  workChanged_.notify_all();
}

void IntakeQueue::GiveBack(std::vector<Item>& items) {
  bool wakeReaders = false;
  {
    const std::lock_guard lock(mutex_);
    // What the consumer has handled frees its room only now: until then it is in flight.
    assert(filesInFlight_ >= takenFiles_ && bytesInFlight_ >= takenBytes_ && partsInFlight_ >= takenParts_);
    filesInFlight_ -= takenFiles_;
    bytesInFlight_ -= takenBytes_;
    partsInFlight_ -= takenParts_;
    takenFiles_ = 0;
    takenBytes_ = 0;
    takenParts_ = 0;
    CheckCounts();
    wakeReaders = readersWaiting_ > 0 && (HasRoomToWake() || (!partJobs_.empty() && HasRoomForPart()));
    for (Item& item : items) {
      PieceItem* const taken = std::get_if<PieceItem>(&item);
      if (taken == nullptr || spare_.size() >= kMostSpare) continue;
      const std::size_t held = taken->piece.addresses.HeldBytes();
      if (held > kLargestSpare || spareBytes_ + held > kMostSpareBytes) continue;
      taken->piece.Clear();
      spareBytes_ += held;
      spare_.push_back(std::move(taken->piece));
    }
  }
  items.clear();
  if (wakeReaders) workChanged_.notify_all();
}

std::vector<std::vector<IntakeQueue::Item>> IntakeQueue::TakeReadAhead(std::chrono::milliseconds grace) {
  std::vector<std::vector<Item>> files;
  std::unique_lock lock(mutex_);
  // Rare and short: nothing notifies this wait, it looks again every few milliseconds.
  const auto until = std::chrono::steady_clock::now() + grace;
  while (working_ > 0 && std::chrono::steady_clock::now() < until) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lock.lock();
  }
  files.reserve(files_.size());
  for (FileSlot& slot : files_) {
    std::vector<Item>& items = files.emplace_back();
    while (!slot.pieces.empty() && slot.pieces.front().ready) {
      items.emplace_back(PieceItem{slot.path, std::move(slot.pieces.front().findings)});
      slot.pieces.pop_front();
      // A part of a split file still being scanned finds its place behind these.
      ++slot.piecesTaken;
    }
  }
  return files;
}

void IntakeQueue::End() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  readyChanged_.notify_all();
  workChanged_.notify_all();
  idleChanged_.notify_all();
  for (std::thread& reader : readers_) {
    if (reader.joinable()) reader.join();
  }
}

bool IntakeQueue::FrontReady() const {
  if (steps_.empty()) return false;
  if (!std::holds_alternative<FilesStep>(steps_.front())) return true;
  if (files_.empty()) return false;
  const FileSlot& slot = files_.front();
  return (!slot.pieces.empty() && slot.pieces.front().ready) ||
         (slot.question && !slot.question->taken && slot.question->piece == slot.piecesTaken) ||
         (slot.state == FileSlot::State::Done && slot.pieces.empty());
}

bool IntakeQueue::HasRoom() const {
  return filesInFlight_ < limits_.maxFilesInFlight && bytesInFlight_ < limits_.maxBytesInFlight;
}

bool IntakeQueue::HasRoomToWake() const {
  return filesInFlight_ <= limits_.maxFilesInFlight / 2 && bytesInFlight_ <= limits_.maxBytesInFlight / 2;
}

bool IntakeQueue::WorthWakingConsumer() const {
  if (!FrontReady()) return false;
  if (!std::holds_alternative<FilesStep>(steps_.front())) return true;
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
  spareBytes_ -= std::min(spareBytes_, findings.addresses.HeldBytes());
  return findings;
}

IntakeQueue::FileSlot* IntakeQueue::Claim() {
  if (!HasRoom() || claimIndex_ >= files_.size()) return nullptr;
  FileSlot& slot = files_[claimIndex_++];
  slot.state = FileSlot::State::Claimed;
  ++filesInFlight_;
  ++working_;
  CheckCounts();
  return &slot;
}

void IntakeQueue::NoteReadTime(std::chrono::nanoseconds time) {
  // Called with the lock held.
  readTime_ += (time - readTime_) / kReadTimeWeight;
  // Once the waiting readers are at work, they stop only when reads are clearly quick again:
  // the disk's own read-ahead makes a run of reads quick now and then, and readers that went
  // to sleep for it left the disk idle.
  const bool wait = readTime_ > (readsWait_ ? kSlowRead / 2 : kSlowRead);
  if (wait && !readsWait_) {
    StartWaitingReaders();
    idleChanged_.notify_all();  // the waiting readers join in
  }
  readsWait_ = wait;
}

void IntakeQueue::StartWaitingReaders() noexcept {
  // Started when reads first wait, not before: a tree in memory never needs them, and each
  // would hold a stack and its own allocator's memory for nothing. End() takes the lock before
  // it joins, so no reader is added once it has begun.
  if (waitingStarted_ || ending_) return;
  waitingStarted_ = true;
  try {
    for (unsigned i = 0; i < limits_.waitingReaders; ++i) readers_.emplace_back([this] { ReaderLoop(true); });
  } catch (...) {
    // No more threads to be had: the readers already there go on alone.
  }
}

void IntakeQueue::ReaderLoop(bool waiting) {
  if (limits_.readerNiceness > 0) {
    // Per thread on Linux; raising one's own nice value needs no privilege. Best effort.
    const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(19, now + limits_.readerNiceness));
  }
  FileReader reader(reading_, &progress_);
  std::unique_lock lock(mutex_);
  while (!ending_) {
    // The parts of a split file come first: that file stands in the way of all after it.
    if (waiting && !readsWait_) {
      // Reading is quick: nothing for this reader to do until it waits for the disk again.
      idleChanged_.wait(lock, [this] { return ending_ || readsWait_; });
      continue;
    }
    // A split file's parts are work for the processors, not for the disk: the readers that
    // only join in while reads wait leave them to the others. Each part scanned at once holds
    // a window of its own, and more of them than cores only take turns on the same cores.
    if (!waiting && !partJobs_.empty() && HasRoomForPart()) {
      const PartJob job = partJobs_.front();
      partJobs_.pop_front();
      ScanPart(reader, lock, job);
      continue;
    }
    FileSlot* const slot = Claim();
    if (slot == nullptr) {
      ++readersWaiting_;
      workChanged_.wait(lock);
      --readersWaiting_;
      continue;
    }
    FileFindings findings = SpareFindings();
    lock.unlock();
    SlotTurn turn(*this, *slot, 0);
    reader.Read(slot->path, slot->how, findings, turn);
    lock.lock();
    NoteReadTime(reader.ReadTime());
    if (slot->split) {
      // Split: this reader scanned the first part; the others scan the rest.
      PutPiece(*slot, 0, std::move(findings));
    } else {
      PutPiece(*slot, slot->piecesTaken + slot->pieces.size(), std::move(findings));
      slot->state = FileSlot::State::Done;
      assert(working_ > 0);
      --working_;
      ++readyFiles_;
      CheckCounts();
    }
    NotifyConsumer(lock, false);
    lock.lock();
  }
}

void IntakeQueue::ScanPart(FileReader& reader, std::unique_lock<std::mutex>& lock, const PartJob& job) {
  FileSlot& slot = *job.slot;
  ++partsInFlight_;
  FileFindings findings = SpareFindings();
  const bool ended = job.index > slot.split->endedAt;
  if (!ended) {
    lock.unlock();
    SlotTurn turn(*this, slot, job.index);
    reader.ScanPart(slot.path, *slot.split->file, job.index, findings, turn);
    lock.lock();
    NoteReadTime(reader.ReadTime());
  }
  PutPiece(slot, job.index, std::move(findings));
  NotifyConsumer(lock, true);
  lock.lock();
}

void IntakeQueue::PutPiece(FileSlot& slot, std::uint64_t index, FileFindings&& findings) {
  if (slot.split) {
    SplitParts& split = *slot.split;
    // A part ended early (skipped, cancelled) is the file's last piece: later parts are dropped.
    if (findings.end != FileFindings::End::Read) split.endedAt = std::min(split.endedAt, index);
    --split.partsLeft;
    if (index <= split.endedAt && index >= slot.piecesTaken) {
      const std::size_t at = static_cast<std::size_t>(index - slot.piecesTaken);
      if (slot.pieces.size() <= at) slot.pieces.resize(at + 1);
      const std::size_t held = findings.addresses.HeldBytes();
      bytesInFlight_ += held;
      slot.pieces[at].findings = std::move(findings);
      slot.pieces[at].ready = true;
    } else {
      --partsInFlight_;  // dropped: never taken
    }
    if (split.endedAt != UINT64_MAX) {
      // Parts behind the end scanned already are dropped now; those still being scanned are
      // dropped as they come in.
      const auto keep = static_cast<std::size_t>(split.endedAt + 1 - std::min(split.endedAt + 1, slot.piecesTaken));
      while (slot.pieces.size() > keep) {
        if (slot.pieces.back().ready) {
          --partsInFlight_;
          bytesInFlight_ -= slot.pieces.back().findings.addresses.HeldBytes();
        }
        slot.pieces.pop_back();
      }
    }
    if (split.partsLeft == 0) {
      slot.state = FileSlot::State::Done;
      split.file.reset();
      assert(working_ > 0);
      --working_;
      ++readyFiles_;
      CheckCounts();
    }
    return;
  }
  bytesInFlight_ += findings.addresses.HeldBytes();
  Piece& piece = slot.pieces.emplace_back();
  piece.findings = std::move(findings);
  piece.ready = true;
}

void IntakeQueue::CheckCounts() const noexcept {
  // Every claimed file still queued is being read or is ready; every file in flight is such a
  // file or one taken and not yet given back; the room in flight never goes below zero.
  assert(claimIndex_ <= files_.size());
  assert(working_ + readyFiles_ == claimIndex_);
  assert(filesInFlight_ == claimIndex_ + takenFiles_);
  assert(filesInFlight_ <= std::max<std::size_t>(limits_.maxFilesInFlight, 1));
  assert(bytesInFlight_ >= takenBytes_ && partsInFlight_ >= takenParts_);
}

// One part more than readers: while every reader scans one, the part whose turn is next may
// wait finished, and no more. What a part found waits until its turn, so each part allowed
// ahead is memory held without making the file any faster.
bool IntakeQueue::HasRoomForPart() const { return partsInFlight_ < std::max(1u, limits_.readers) + 1; }

}  // namespace quorvex
