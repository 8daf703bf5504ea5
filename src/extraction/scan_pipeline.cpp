#include "extraction/scan_pipeline.h"

#include <algorithm>
#include <cstring>

namespace quorvex {

namespace {

// A worker's buffer that grew for a big file is given back rather than kept.
constexpr std::size_t kBufferKept = 8 * 1024 * 1024;
// Files ready at the front before a waiting consumer is woken.
constexpr std::size_t kWakeBatch = 32;

}  // namespace

ScanPipeline::ScanPipeline(const PipelineLimits& limits, const FileReading& reading, ProgressCounters& progress)
    : limits_(limits), reading_(reading), progress_(progress) {
  const unsigned count = std::max(1u, limits_.workers);
  workers_.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  } catch (...) {
    End();
    throw;
  }
}

ScanPipeline::~ScanPipeline() { End(); }

bool ScanPipeline::Push(PipelineEntry entry) {
  std::vector<PipelineEntry> one;
  one.push_back(std::move(entry));
  return PushAll(one);
}

bool ScanPipeline::PushAll(std::vector<PipelineEntry>& entries) {
  std::unique_lock lock(mutex_);
  if (ending_) return false;
  bool files = false;
  for (PipelineEntry& entry : entries) {
    files = files || entry.kind == PipelineEntry::Kind::File;
    slots_.push_back(Slot{std::move(entry)});
  }
  entries.clear();
  const bool wakeWorkers = workersWaiting_ > 0 && files && HasRoom();
  const bool wakeConsumer = consumerWaiting_ && FrontReady();
  lock.unlock();
  if (wakeWorkers) workChanged_.notify_all();
  if (wakeConsumer) readyChanged_.notify_one();
  return true;
}

void ScanPipeline::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  readyChanged_.notify_all();
}

bool ScanPipeline::Ending() const {
  const std::lock_guard lock(mutex_);
  return ending_;
}

ScanPipeline::Next ScanPipeline::TakeNext(PipelineEntry& entry, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  const auto canGoOn = [this] { return ending_ || FrontReady() || (closed_ && slots_.empty()); };
  if (!canGoOn()) {
    consumerWaiting_ = true;
    const bool ready = readyChanged_.wait_for(lock, wait, canGoOn);
    consumerWaiting_ = false;
    if (!ready) return Next::NotYet;
  }
  if (ending_ || slots_.empty()) return Next::End;

  Slot& front = slots_.front();
  entry = std::move(front.entry);
  if (front.state != Slot::State::Waiting) {
    --filesInFlight_;
    --readyFiles_;
    bytesInFlight_ -= front.heldBytes;
  }
  slots_.pop_front();
  ++frontSequence_;
  // A worker never looks back, but the consumer never passes an unclaimed file either: a file
  // reaches the front unclaimed only when it is not a file.
  claimSequence_ = std::max(claimSequence_, frontSequence_);
  const bool wakeWorkers = workersWaiting_ > 0 && HasRoomToWake();
  lock.unlock();
  if (wakeWorkers) workChanged_.notify_all();
  return Next::Entry;
}

void ScanPipeline::End() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  readyChanged_.notify_all();
  workChanged_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

std::size_t ScanPipeline::PeakFilesInFlight() const {
  const std::lock_guard lock(mutex_);
  return peakFilesInFlight_;
}

bool ScanPipeline::FrontReady() const {
  if (slots_.empty()) return false;
  const Slot& front = slots_.front();
  return front.entry.kind != PipelineEntry::Kind::File || front.state == Slot::State::Done;
}

bool ScanPipeline::HasRoom() const {
  return filesInFlight_ < limits_.maxFilesInFlight && bytesInFlight_ < limits_.maxBytesInFlight;
}

bool ScanPipeline::HasRoomToWake() const {
  return filesInFlight_ <= limits_.maxFilesInFlight / 2 && bytesInFlight_ <= limits_.maxBytesInFlight / 2;
}

bool ScanPipeline::WorthWakingConsumer() const {
  if (!FrontReady()) return false;
  const bool moreToClaim = claimSequence_ < frontSequence_ + slots_.size();
  return readyFiles_ >= kWakeBatch || working_ == 0 || !moreToClaim || !HasRoom();
}

ScanPipeline::Slot* ScanPipeline::Claim() {
  if (!HasRoom()) return nullptr;
  const std::uint64_t end = frontSequence_ + slots_.size();
  while (claimSequence_ < end) {
    Slot& slot = slots_[static_cast<std::size_t>(claimSequence_ - frontSequence_)];
    ++claimSequence_;
    if (slot.entry.kind != PipelineEntry::Kind::File) continue;
    slot.state = Slot::State::Claimed;
    ++filesInFlight_;
    ++working_;
    peakFilesInFlight_ = std::max(peakFilesInFlight_, filesInFlight_);
    return &slot;
  }
  return nullptr;
}

void ScanPipeline::WorkerLoop() {
  ScanBuffer buffer;
  FolderCache folders;
  std::unique_lock lock(mutex_);
  while (!ending_) {
    Slot* const slot = Claim();
    if (slot == nullptr) {
      ++workersWaiting_;
      workChanged_.wait(lock);
      --workersWaiting_;
      continue;
    }
    lock.unlock();
    try {
      Work(slot->entry, buffer, folders);
    } catch (...) {
      // No memory for what this file holds: it is read again at its turn, and the memory the
      // others need is not taken from them.
      slot->entry.findings = FileFindings{};
      slot->entry.findings.deferred = true;
    }
    buffer.Trim(kBufferKept);
    lock.lock();
    slot->state = Slot::State::Done;
    slot->heldBytes = slot->entry.findings.addresses.capacity();
    bytesInFlight_ += slot->heldBytes;
    --working_;
    ++readyFiles_;
    if (consumerWaiting_ && WorthWakingConsumer()) readyChanged_.notify_one();
  }
}

void ScanPipeline::Work(PipelineEntry& entry, ScanBuffer& buffer, FolderCache& folders) const {
  FileFindings& findings = entry.findings;
  const std::string& path = entry.Path();
  std::string_view text;
  std::string whole;
  if (reading_.source == FileReading::Source::Files) {
    ReadableFile file = ReadableFile::Open(path, findings.errorNumber, &folders);
    if (findings.errorNumber != 0) return;
    progress_.bytesFound.fetch_add(file.SizeHint(), std::memory_order_relaxed);
    if (file.SizeHint() >= reading_.windowedFrom) {
      findings.deferred = true;
      findings.bytes = file.SizeHint();
      return;
    }
    const std::int64_t size = ReadAllInto(file, buffer, findings.errorNumber);
    if (size < 0) return;
    text = std::string_view(buffer.Data(), static_cast<std::size_t>(size));
  } else {
    whole = reading_.reader(path, findings.errorNumber);
    if (findings.errorNumber != 0) return;
    progress_.bytesFound.fetch_add(whole.size(), std::memory_order_relaxed);
    text = whole;
  }
  findings.bytes = text.size();
  findings.hasAtSign = !text.empty() && std::memchr(text.data(), '@', text.size()) != nullptr;
  if (!findings.hasAtSign) return;
  FindingsSink sink(findings.addresses);
  ScanText(text, FilterSettings{}, sink);
}

}  // namespace quorvex
