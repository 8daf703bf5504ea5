// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/scan_pipeline.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "extraction/windowed_scan.h"

namespace quorvex {

namespace {

// A worker's buffer that grew for a big file is given back rather than kept.
constexpr std::size_t kBufferKept = 8 * 1024 * 1024;
// Files up to this size are read whole ahead of their turn, bigger ones in windows.
constexpr std::uint64_t kWholeReadLargest = 1024 * 1024;
// Files ready at the front before a waiting consumer is woken.
constexpr std::size_t kWakeBatch = 32;
// Spare room for addresses kept for reuse: how many, and how big each may be.
constexpr std::size_t kMostSpare = 256;
constexpr std::size_t kLargestSpare = 64 * 1024;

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

bool ScanPipeline::PushFiles(std::vector<FileToRead>& files) {
  std::unique_lock lock(mutex_);
  if (ending_) return false;
  for (FileToRead& file : files) {
    FileSlot& slot = files_.emplace_back();
    slot.path = std::move(file.path);
    slot.listedRegular = file.listedRegular;
  }
  files.clear();
  const bool wakeWorkers = workersWaiting_ > 0 && HasRoom();
  lock.unlock();
  if (wakeWorkers) workChanged_.notify_all();
  return true;
}

bool ScanPipeline::PushSteps(std::vector<PipelineStep>& steps) {
  std::unique_lock lock(mutex_);
  if (ending_) return false;
  for (PipelineStep& step : steps) steps_.push_back(std::move(step));
  steps.clear();
  const bool wakeConsumer = consumerWaiting_ && FrontReady();
  lock.unlock();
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

ScanPipeline::Next ScanPipeline::TakeNext(PipelineStep& step, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  std::string& used = step.findings.addresses;
  if (used.capacity() > 0 && used.capacity() <= kLargestSpare && spare_.size() < kMostSpare) {
    used.clear();
    spare_.push_back(std::move(used));
    used = std::string();
  }
  const auto canGoOn = [this] { return ending_ || FrontReady() || (closed_ && steps_.empty()); };
  if (!canGoOn()) {
    consumerWaiting_ = true;
    const bool ready = readyChanged_.wait_for(lock, wait, canGoOn);
    consumerWaiting_ = false;
    if (!ready) return Next::NotYet;
  }
  if (ending_ || steps_.empty()) return Next::End;

  step = std::move(steps_.front());
  steps_.pop_front();
  if (step.kind != PipelineStep::Kind::File) return Next::Step;

  FileSlot& file = files_.front();
  step.text = std::move(file.path);
  step.findings = std::move(file.findings);
  --filesInFlight_;
  --readyFiles_;
  bytesInFlight_ -= file.heldBytes;
  files_.pop_front();
  --claimIndex_;  // the file was claimed, so the cursor stood behind it
  const bool wakeWorkers = workersWaiting_ > 0 && HasRoomToWake();
  lock.unlock();
  if (wakeWorkers) workChanged_.notify_all();
  return Next::Step;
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
  if (steps_.empty()) return false;
  if (steps_.front().kind != PipelineStep::Kind::File) return true;
  return !files_.empty() && files_.front().state == FileSlot::State::Done;
}

bool ScanPipeline::HasRoom() const {
  return filesInFlight_ < limits_.maxFilesInFlight && bytesInFlight_ < limits_.maxBytesInFlight;
}

bool ScanPipeline::HasRoomToWake() const {
  return filesInFlight_ <= limits_.maxFilesInFlight / 2 && bytesInFlight_ <= limits_.maxBytesInFlight / 2;
}

bool ScanPipeline::WorthWakingConsumer() const {
  if (!FrontReady()) return false;
  return readyFiles_ >= kWakeBatch || working_ == 0 || claimIndex_ == files_.size() || !HasRoom();
}

ScanPipeline::FileSlot* ScanPipeline::Claim() {
  if (!HasRoom() || claimIndex_ >= files_.size()) return nullptr;
  FileSlot& slot = files_[claimIndex_++];
  slot.state = FileSlot::State::Claimed;
  if (!spare_.empty()) {
    slot.findings.addresses = std::move(spare_.back());
    spare_.pop_back();
  }
  ++filesInFlight_;
  ++working_;
  peakFilesInFlight_ = std::max(peakFilesInFlight_, filesInFlight_);
  return &slot;
}

void ScanPipeline::WorkerLoop() {
  if (limits_.workerNiceness > 0) {
    // Per thread on Linux; raising one's own nice value needs no privilege. Best effort.
    const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(19, now + limits_.workerNiceness));
  }
  ScanBuffer buffer;
  FolderCache folders;
  std::unique_lock lock(mutex_);
  while (!ending_) {
    FileSlot* const slot = Claim();
    if (slot == nullptr) {
      ++workersWaiting_;
      workChanged_.wait(lock);
      --workersWaiting_;
      continue;
    }
    lock.unlock();
    try {
      Work(*slot, buffer, folders);
    } catch (...) {
      // No memory for what this file holds: it is read again at its turn, and the memory the
      // others need is not taken from them.
      slot->findings = FileFindings{};
      slot->findings.deferred = true;
    }
    buffer.Trim(kBufferKept);
    lock.lock();
    slot->state = FileSlot::State::Done;
    slot->heldBytes = slot->findings.addresses.capacity();
    bytesInFlight_ += slot->heldBytes;
    --working_;
    ++readyFiles_;
    if (consumerWaiting_ && WorthWakingConsumer()) readyChanged_.notify_one();
  }
}

void ScanPipeline::ScanInWindows(ReadableFile& file, ScanBuffer& buffer, FileFindings& findings) const {
  class Collector final : public WindowedScan::Hooks {
   public:
    explicit Collector(std::string& into) : sink_(into) {}
    FilterSettings FiltersAtFirstAtSign() override { return {}; }
    bool Take(std::string_view address) override { return sink_.Take(address); }

   private:
    FindingsSink sink_;
  } collector(findings.addresses);

  WindowedScan scan(collector);
  WindowReader reader(file, buffer, reading_.windowSize);
  std::string_view window;
  for (;;) {
    const WindowReader::Next next = reader.Read(window, findings.errorNumber);
    if (next == WindowReader::Next::End) break;
    if (next == WindowReader::Next::Failed) {
      // Asked about at the file's turn, which reads it afresh: nothing found so far counts.
      findings.addresses.clear();
      return;
    }
    scan.Feed(window);
  }
  scan.Finish();
  findings.bytes = reader.Offset();
  findings.hasAtSign = scan.SawAtSign();
}

void ScanPipeline::Work(FileSlot& slot, ScanBuffer& buffer, FolderCache& folders) const {
  FileFindings& findings = slot.findings;
  std::string_view text;
  std::string whole;
  if (reading_.source == FileReading::Source::Files) {
    ReadableFile file = slot.listedRegular ? ReadableFile::OpenListed(slot.path, findings.errorNumber, folders)
                                           : ReadableFile::Open(slot.path, findings.errorNumber, &folders);
    if (findings.errorNumber != 0) return;
    progress_.bytesFound.fetch_add(file.SizeHint(), std::memory_order_relaxed);
    if (file.SizeHint() >= reading_.windowedFrom) {
      findings.deferred = true;
      findings.bytes = file.SizeHint();
      return;
    }
    // Beyond a few windows a whole read would grow the buffer into fresh memory for every such
    // file (its pages faulted in one by one, then given back): read it in windows of the
    // buffer the worker keeps instead.
    if (file.SizeHint() > kWholeReadLargest && reading_.windowSize > 0) {
      ScanInWindows(file, buffer, findings);
      return;
    }
    const std::int64_t size = ReadAllInto(file, buffer, findings.errorNumber);
    if (size < 0) return;
    text = std::string_view(buffer.Data(), static_cast<std::size_t>(size));
  } else {
    whole = reading_.reader(slot.path, findings.errorNumber);
    if (findings.errorNumber != 0) return;
    progress_.bytesFound.fetch_add(whole.size(), std::memory_order_relaxed);
    text = whole;
  }
  findings.bytes = text.size();
  // The scan looks for the first "@" itself; a look of its own first would read the text
  // up to there twice.
  FindingsSink sink(findings.addresses);
  findings.hasAtSign = ScanText(text, FilterSettings{}, sink).atSigns > 0;
}

}  // namespace quorvex
