#include "main_window/file_read_ahead.h"

namespace quorvex {

FileReadAhead::FileReadAhead(Reader reader, std::size_t budget, unsigned readers)
    : reader_(std::move(reader)), budget_(budget), nextToRead_(slots_.end()) {
  for (unsigned i = 0; i < readers; ++i) threads_.emplace_back([this] { ReadLoop(); });
}

FileReadAhead::~FileReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void FileReadAhead::Queue(const std::vector<std::string>& files) {
  {
    std::lock_guard lock(mutex_);
    for (auto slot = slots_.begin(); slot != slots_.end();) {
      const auto next = std::next(slot);
      if (slot->state == Slot::State::Reading) {
        orphans_.splice(orphans_.end(), slots_, slot);
      } else {
        heldBytes_ -= slot->text.size();
        slots_.erase(slot);
      }
      slot = next;
    }
    for (const std::string& file : files) {
      Slot slot;
      slot.path = file;
      slots_.push_back(std::move(slot));
    }
    nextToRead_ = slots_.begin();
  }
  changed_.notify_all();
}

std::string FileReadAhead::Take(const std::string& path, int& errorNumber) {
  std::unique_lock lock(mutex_);
  if (slots_.empty() || slots_.front().path != path) {
    // Not the file expected next (a retry, a dropped file): the waiting ones stay as they are.
    lock.unlock();
    return reader_(path, errorNumber);
  }
  if (slots_.front().state == Slot::State::Waiting) {
    // Not begun yet: read it here rather than wait for a reader.
    if (nextToRead_ == slots_.begin()) ++nextToRead_;
    slots_.pop_front();
    lock.unlock();
    return reader_(path, errorNumber);
  }
  changed_.wait(lock, [&] { return slots_.front().state == Slot::State::Done; });
  Slot slot = std::move(slots_.front());
  slots_.pop_front();
  heldBytes_ -= slot.text.size();
  lock.unlock();
  changed_.notify_all();  // room in the budget again
  if (slot.errorNumber != 0) errorNumber = slot.errorNumber;
  return std::move(slot.text);
}

void FileReadAhead::ReadLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (nextToRead_ != slots_.end() && heldBytes_ < budget_); });
    if (stopping_) return;
    Slot& slot = *nextToRead_++;
    slot.state = Slot::State::Reading;
    const std::string path = slot.path;
    lock.unlock();
    int errorNumber = 0;
    std::string text = reader_(path, errorNumber);
    lock.lock();
    // The slot is still in slots_, or was moved to orphans_ by a new list.
    bool orphaned = false;
    for (auto orphan = orphans_.begin(); orphan != orphans_.end(); ++orphan) {
      if (&*orphan == &slot) {
        orphans_.erase(orphan);
        orphaned = true;
        break;
      }
    }
    if (!orphaned) {
      heldBytes_ += text.size();
      slot.text = std::move(text);
      slot.errorNumber = errorNumber;
      slot.state = Slot::State::Done;
    }
    changed_.notify_all();
  }
}

}  // namespace quorvex
