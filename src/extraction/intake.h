// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Taking in the paths of one drop: each path checked, a folder walked and its files scanned
// in order, a file scanned directly. Shared by the window's worker and the command.
//
// With more than one job, files are read and scanned ahead on worker threads while their
// results are handed on strictly in order, so everything the host sees is what one thread
// would have shown, in the same order.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "extraction/file_turn.h"
#include "extraction/folder_walk.h"
#include "extraction/scan_pipeline.h"
#include "extraction/scan_progress.h"
#include "extraction/scanner.h"

namespace quorvex {

class IntakeHost : public ScanHost {
 public:
  // A refused dropped path: the finished German text (path in single quotes, then one CR).
  virtual void ShowStopMessage(const std::string& text) = 0;
  // An entry inside a dropped folder that the walk had to skip.
  virtual void ReportWalkProblem(const WalkProblem& problem) { (void)problem; }
  // Asked between steps; true ends the intake early.
  virtual bool StopRequested() { return false; }
  // The files of a walked dropped folder, in the order they are about to be scanned. Told
  // only when the scanning of them begins.
  virtual void FolderCollected(const std::vector<std::string>& files) { (void)files; }
  // The read-failure question with the errno value that caused it; the default asks the
  // question without it.
  virtual ReadFailureAnswer AskReadFailureWithReason(const std::string& path, const std::string& message,
                                                     int errorNumber) {
    (void)errorNumber;
    return AskReadFailure(path, message);
  }
  // How far the intake has come; at most about ten times a second, and once at its end.
  virtual void ShowProgress(const ScanProgress& progress) { (void)progress; }
  // False for a host that shows no status texts: the per-file text is then not even built
  // (a tree of 100,000 files built as many texts only to throw them away).
  virtual bool ShowsStatus() const { return true; }
};

// How the intake treats a dropped path: its attributes are read with links followed, then a
// "?" in it is refused.
enum class DroppedPathKind { Unreadable, Invalid, Folder, File };
DroppedPathKind ClassifyDroppedPath(const std::string& path);

enum class IntakeOutcome { Completed, Cancelled, Stopped };

// The number of processors, at least 1.
unsigned DefaultJobs();

// The size from which a file is read in windows: 64 MB, or a quarter of the memory available
// when the intake is set up if that is less, so a file never needs more than a fraction of
// what is free, and one larger than the memory can be scanned at all.
std::uint64_t DefaultWindowedThreshold();

// Windows small enough to stay in the processor's cache between reading and scanning them.
inline constexpr std::size_t kDefaultWindowSize = 256 * 1024;

struct IntakeSettings {
  // Files read and scanned at once. With 1 every file is read and scanned at its turn on the
  // calling thread, with no other thread involved.
  unsigned jobs = 1;
  // Host reading allows one job only: the host's ReadFile is called on the calling thread.
  FileReading reading{FileReading::Source::Host, {}, DefaultWindowedThreshold(), kDefaultWindowSize};
  // Files and bytes in flight between the workers and the calling thread. The calling thread
  // takes a folder's first file only once the walk of the dropped folder is over, so the
  // workers read ahead while the walk goes on: with a few thousand files allowed, they sat
  // idle for most of the walk of a tree of 100,000 files. A file in flight costs its path and
  // a few dozen bytes; what it found counts against the byte limit.
  std::size_t maxFilesInFlight = 65536;
  std::size_t maxBytesInFlight = 64 * 1024 * 1024;
  // Added to the nice value of the threads that read ahead; a window keeps its
  // user-interface thread ahead of them this way.
  int workerNiceness = 0;
};

class Intake {
 public:
  Intake() = default;
  explicit Intake(IntakeSettings settings);

  // Everything of one drop up to, not including, the end of the busy state. Cancelled when a
  // read failure was answered with Cancel (the caller ends the program). The host is called
  // only on the calling thread.
  IntakeOutcome TakeIn(const std::vector<std::string>& paths, IntakeHost& host);

  std::int32_t ScannedFileCount() const noexcept { return scannedFileCount_; }
  // The files of the last walked folder.
  const std::vector<std::string>& FileList() const noexcept;
  // The intake's progress; may be read from any thread.
  ScanProgress Progress() const noexcept { return progress_.Snapshot(); }
  // The most files read ahead and not yet handed on at once during the last intake.
  std::size_t PeakFilesInFlight() const noexcept { return peakFilesInFlight_; }

 private:
  IntakeOutcome TakeInOneByOne(const std::vector<std::string>& paths, IntakeHost& host);
  IntakeOutcome TakeInParallel(const std::vector<std::string>& paths, IntakeHost& host, ScanPipeline& pipeline);

  IntakeSettings settings_;
  std::int32_t scannedFileCount_ = 0;
  std::shared_ptr<const std::vector<std::string>> fileList_;
  ProgressCounters progress_;
  std::size_t peakFilesInFlight_ = 0;
};

// The two refusal texts for a dropped path.
std::string PathUnreadableMessage(const std::string& path);
std::string PathInvalidMessage(const std::string& path);

}  // namespace quorvex
