#pragma once
// The ordered pipeline behind a parallel intake. One thread (the producer) lays out what the
// intake does, in order: status texts, messages, walked folders, files. Workers read and scan
// the files ahead of their turn, with the shape rules only; the consumer takes everything
// back in exactly the producer's order and does the per-file steps at each file's turn, so
// the list, its order, the file count and every status text are those of one thread.
//
// However far the workers could run ahead, at most maxFilesInFlight files are claimed and
// not yet handed on, and they stop claiming while the bytes held for such files reach
// maxBytesInFlight (a file read is freed as soon as it is scanned; what is held is the
// addresses found). Files too big to read ahead whole are left to their turn.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extraction/file_findings.h"
#include "extraction/file_turn.h"
#include "extraction/folder_walk.h"
#include "util/folder_cache.h"

namespace quorvex {

struct PipelineLimits {
  unsigned workers = 2;
  std::size_t maxFilesInFlight = 1024;
  std::size_t maxBytesInFlight = 64 * 1024 * 1024;
};

// One step of the intake in the producer's order.
struct PipelineEntry {
  enum class Kind : unsigned char { Status, StopMessage, WalkProblem, StopCheck, FolderCollected, File };
  Kind kind = Kind::Status;
  std::string text;  // Status, StopMessage; WalkProblem: the path
  WalkProblemKind problemKind = WalkProblemKind::EntryUnreadable;
  int errorNumber = 0;
  // FolderCollected: the folder's files; File: the list the file stands in, and where.
  std::shared_ptr<const std::vector<std::string>> files;
  std::size_t index = 0;
  FileFindings findings;  // File, once a worker is done with it

  const std::string& Path() const { return (*files)[index]; }
};

class ScanPipeline {
 public:
  // reading: where workers read (Host reading is not allowed here: it belongs to the
  // consumer's thread).
  ScanPipeline(const PipelineLimits& limits, const FileReading& reading, ProgressCounters& progress);
  ~ScanPipeline();
  ScanPipeline(const ScanPipeline&) = delete;
  ScanPipeline& operator=(const ScanPipeline&) = delete;

  // Producer side. False once the pipeline is ending: the producer should stop.
  bool Push(PipelineEntry entry);
  // Several at once, in order, for one wake-up; entries is emptied.
  bool PushAll(std::vector<PipelineEntry>& entries);
  // Nothing more will be pushed.
  void Close();
  bool Ending() const;

  // Consumer side: the next entry in order, once it is ready.
  enum class Next { Entry, NotYet, End };
  // NotYet when nothing was ready within wait (so the consumer can look for a stop request);
  // End when the producer closed and everything was taken, or the pipeline is ending.
  Next TakeNext(PipelineEntry& entry, std::chrono::milliseconds wait);
  // Wakes every wait and stops the workers; what they were doing is dropped. Joined here or
  // in the destructor.
  void End();

  // The most files that were claimed and not yet taken at any one time.
  std::size_t PeakFilesInFlight() const;

 private:
  struct Slot {
    PipelineEntry entry;
    enum class State : unsigned char { Waiting, Claimed, Done } state = State::Waiting;
    std::size_t heldBytes = 0;
  };

  void WorkerLoop();
  // The next file to claim, or null; called with the lock held.
  Slot* Claim();
  bool FrontReady() const;
  bool HasRoom() const;
  // Room enough again to wake the workers: each wake-up costs about as much as reading a
  // small file, so sleeping workers are woken only once half the window is free.
  bool HasRoomToWake() const;
  // Whether the consumer, waiting for the front, should be woken now: not for every file
  // but once a batch is ready, or when nothing else is being worked on.
  bool WorthWakingConsumer() const;
  // Reads and scans one file ahead of its turn.
  void Work(PipelineEntry& entry, ScanBuffer& buffer, FolderCache& folders) const;

  const PipelineLimits limits_;
  const FileReading& reading_;
  ProgressCounters& progress_;

  mutable std::mutex mutex_;
  std::condition_variable readyChanged_;  // the consumer waits here
  std::condition_variable workChanged_;   // workers wait here for files or room
  std::deque<Slot> slots_;                // references stay valid while others come and go
  std::uint64_t frontSequence_ = 0;       // the sequence number of slots_.front()
  std::uint64_t claimSequence_ = 0;       // the first entry no worker has looked at
  std::size_t filesInFlight_ = 0;
  std::size_t bytesInFlight_ = 0;
  std::size_t peakFilesInFlight_ = 0;
  std::size_t working_ = 0;     // claimed, not yet done
  std::size_t readyFiles_ = 0;  // done, not yet taken
  unsigned workersWaiting_ = 0;
  bool consumerWaiting_ = false;
  bool closed_ = false;
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quorvex
