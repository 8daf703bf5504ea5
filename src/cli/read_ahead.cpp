#include "cli/read_ahead.h"

#include "extraction/intake.h"

namespace quorvex::cli {
namespace {

// The scan is woken once this many files are ready, or when the readers cannot go on.
constexpr std::size_t kWakeBatch = 32;

}  // namespace

ReadAhead::ReadAhead(Reader reader, std::size_t budget, unsigned readers)
    : reader_(std::move(reader)), budget_(budget), readerCount_(readers == 0 ? 1 : readers) {}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  roomChanged_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ReadAhead::Start(std::vector<std::string> droppedPaths) {
  {
    const std::lock_guard lock(mutex_);
    dropped_ = std::move(droppedPaths);
    state_ = State::Reading;
  }
  for (unsigned i = 0; i < readerCount_; ++i) threads_.emplace_back([this] { ReaderLoop(); });
}

void ReadAhead::FolderCollected(const std::vector<std::string>& files) {
  {
    const std::lock_guard lock(mutex_);
    if (state_ == State::Done) return;
    folders_.push_back(files);
    // The readers are committed to these files now: the first Take must wait for them
    // rather than read the file a second time.
    if (state_ == State::WaitingForFolder) state_ = State::Reading;
  }
  roomChanged_.notify_all();
}

std::string ReadAhead::Take(const std::string& path, int& errorNumber) {
  std::unique_lock lock(mutex_);
  const auto canGoOn = [this] { return FrontReady() || (slots_.empty() && state_ != State::Reading); };
  if (!canGoOn()) {
    scanWaiting_ = true;
    readyChanged_.wait(lock, canGoOn);
    scanWaiting_ = false;
  }
  if (slots_.empty() || slots_.front().path != path) {
    lock.unlock();
    return reader_(path, errorNumber);
  }
  Slot slot = std::move(slots_.front());
  slots_.pop_front();
  --readyCount_;
  readyBytes_ -= slot.text.size();
  const bool wakeReaders = readersWaitingForRoom_ > 0 && HasRoom();
  lock.unlock();
  if (wakeReaders) roomChanged_.notify_all();
  if (slot.errorNumber != 0) errorNumber = slot.errorNumber;
  return std::move(slot.text);
}

void ReadAhead::ReaderLoop() {
  try {
    std::unique_lock lock(mutex_);
    Slot* slot = nullptr;
    while (Claim(lock, slot)) {
      const std::string path = slot->path;
      lock.unlock();
      int errorNumber = 0;
      std::string text = reader_(path, errorNumber);
      lock.lock();
      Fill(*slot, std::move(text), errorNumber);
    }
  } catch (...) {
    // No memory for the next file: the intake reads the rest itself.
    const std::lock_guard lock(mutex_);
    state_ = State::Done;
  }
  readyChanged_.notify_all();
}

bool ReadAhead::Claim(std::unique_lock<std::mutex>& lock, Slot*& slot) {
  for (;;) {
    if (stop_) return false;
    if (!slots_.empty() && readyBytes_ >= budget_) {
      // Out of room: whatever is ready must be taken first.
      if (FrontReady()) readyChanged_.notify_all();
      ++readersWaitingForRoom_;
      roomChanged_.wait(lock, [this] { return stop_ || HasRoom(); });
      --readersWaitingForRoom_;
      continue;
    }
    if (nextInFolder_ < folder_.size()) {
      slot = &slots_.emplace_back(Slot{folder_[nextInFolder_++], {}, 0, false});
      return true;
    }
    if (nextDropped_ >= dropped_.size()) {
      state_ = State::Done;
      return false;
    }
    // Judged the way the intake judges it, so both take the same road.
    const std::string& path = dropped_[nextDropped_];
    switch (ClassifyDroppedPath(path)) {
      case DroppedPathKind::File:
        ++nextDropped_;
        slot = &slots_.emplace_back(Slot{path, {}, 0, false});
        return true;
      case DroppedPathKind::Folder:
        if (folders_.empty()) {
          state_ = State::WaitingForFolder;
          readyChanged_.notify_all();
          roomChanged_.wait(lock, [this] { return stop_ || state_ != State::WaitingForFolder; });
          continue;  // judged again: another reader may have begun the folder meanwhile
        }
        ++nextDropped_;
        folder_ = std::move(folders_.front());
        folders_.pop_front();
        nextInFolder_ = 0;
        state_ = State::Reading;
        continue;
      case DroppedPathKind::Unreadable:
      case DroppedPathKind::Invalid:
        ++nextDropped_;
        continue;
    }
  }
}

void ReadAhead::Fill(Slot& slot, std::string text, int errorNumber) {
  readyBytes_ += text.size();
  slot.text = std::move(text);
  slot.errorNumber = errorNumber;
  slot.done = true;
  ++readyCount_;
  WakeScanIfWorthIt();
}

void ReadAhead::WakeScanIfWorthIt() {
  if (scanWaiting_ && FrontReady() && (readyCount_ >= kWakeBatch || readyBytes_ >= budget_ / 2)) {
    readyChanged_.notify_all();
  }
}

}  // namespace quorvex::cli
