// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The ordered pipeline behind a parallel intake. One thread (the producer) lays out what the
// intake does, in order: status texts, messages, walked folders, files. Workers read and scan
// the files ahead of their turn, with the shape rules only; the consumer takes everything
// back in exactly the producer's order and does the per-file steps at each file's turn, so
// the list, its order, the file count and every status text are those of one thread.
//
// Files and steps travel in two queues. A folder's files go to the workers while the walk
// still runs, so reading overlaps with walking; the steps that hand them on follow only once
// the walk is over, after its messages, as with one thread. Each file step takes the next
// file of the file queue, which holds the files in the same order.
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
  // Added to the workers' nice value: a window lets its user-interface thread go first.
  int workerNiceness = 0;
};

// A file for the workers to read ahead.
struct FileToRead {
  std::string path;
  bool listedRegular = false;  // see WalkHooks::listedRegular
};

// One step of the intake in the producer's order.
struct PipelineStep {
  enum class Kind : unsigned char { Status, StopMessage, WalkProblem, StopCheck, FolderCollected, File };
  Kind kind = Kind::Status;
  std::string text;  // Status, StopMessage; WalkProblem: the path; File: filled in by TakeNext
  WalkProblemKind problemKind = WalkProblemKind::EntryUnreadable;
  int errorNumber = 0;
  std::shared_ptr<const std::vector<std::string>> files;  // FolderCollected
  FileFindings findings;                                  // File: what a worker found
};

class ScanPipeline {
 public:
  // reading: where workers read (Host reading is not allowed here: it belongs to the
  // consumer's thread).
  ScanPipeline(const PipelineLimits& limits, const FileReading& reading, ProgressCounters& progress);
  ~ScanPipeline();
  ScanPipeline(const ScanPipeline&) = delete;
  ScanPipeline& operator=(const ScanPipeline&) = delete;

  // Producer side; each returns false once the pipeline is ending: the producer should stop.
  // Files to read, in the order their File steps will come; several at once for one wake-up.
  bool PushFiles(std::vector<FileToRead>& files);
  // Steps, several at once; steps is emptied.
  bool PushSteps(std::vector<PipelineStep>& steps);
  // Nothing more will be pushed.
  void Close();
  bool Ending() const;

  // Consumer side: the next step in order, once it is ready (a File step once its file is).
  enum class Next { Step, NotYet, End };
  // NotYet when nothing was ready within wait (so the consumer can look for a stop request);
  // End when the producer closed and every step was taken, or the pipeline is ending. What
  // step held before is given back: its room for addresses serves a later file.
  Next TakeNext(PipelineStep& step, std::chrono::milliseconds wait);
  // Wakes every wait and stops the workers; what they were doing is dropped. Joined here or
  // in the destructor.
  void End();

  // The most files that were claimed and not yet taken at any one time.
  std::size_t PeakFilesInFlight() const;

 private:
  struct FileSlot {
    std::string path;
    bool listedRegular = false;
    FileFindings findings;
    enum class State : unsigned char { Waiting, Claimed, Done } state = State::Waiting;
    std::size_t heldBytes = 0;
  };

  void WorkerLoop();
  // The next file to claim, or null; called with the lock held.
  FileSlot* Claim();
  bool FrontReady() const;
  bool HasRoom() const;
  // Room enough again to wake the workers: each wake-up costs about as much as reading a
  // small file, so sleeping workers are woken only once half the window is free.
  bool HasRoomToWake() const;
  // Whether the consumer, waiting for the front, should be woken now: not for every file
  // but once a batch is ready, or when nothing else is being worked on.
  bool WorthWakingConsumer() const;
  // Reads and scans one file ahead of its turn.
  void Work(FileSlot& slot, ScanBuffer& buffer, FolderCache& folders) const;
  // Work's part for a file too big to read whole: in windows of the buffer.
  void ScanInWindows(ReadableFile& file, ScanBuffer& buffer, FileFindings& findings) const;

  const PipelineLimits limits_;
  const FileReading& reading_;
  ProgressCounters& progress_;

  mutable std::mutex mutex_;
  std::condition_variable readyChanged_;  // the consumer waits here
  std::condition_variable workChanged_;   // workers wait here for files or room
  std::deque<PipelineStep> steps_;
  std::deque<FileSlot> files_;        // references stay valid while others come and go
  // Room for addresses handed back by the consumer, for the workers to fill again: one
  // allocation per file, freed on another thread, cost more than scanning a small file.
  std::vector<std::string> spare_;
  std::size_t claimIndex_ = 0;        // in files_: the first file no worker has claimed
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
