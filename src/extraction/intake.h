// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Taking in the paths of one drop: each path checked, a folder walked and its files read and
// scanned in order, a file read and scanned directly; what they hold handed to the host at
// each file's turn. Shared by the window and the command; docs/architecture.md draws the road.
//
// With more than one job, files are read and scanned ahead on reader threads while their
// results are handed on strictly in order, so everything the host sees is what one thread
// would have shown, in the same order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extraction/file_reader.h"
#include "extraction/file_turn.h"
#include "extraction/intake_host.h"
#include "extraction/scan_progress.h"

namespace quorvex {

// How the intake treats a dropped path: its attributes are read with links followed, then a
// "?" in it is refused.
// With namedStreams, "-" (standard input), a pipe and a device are streams, read to their end;
// otherwise they are files like any other (and read as empty, being no ordinary files).
enum class DroppedPathKind { Unreadable, Invalid, Folder, File, Stream };
DroppedPathKind ClassifyDroppedPath(const std::string& path, bool namedStreams = false);

enum class IntakeOutcome { Completed, Cancelled, Stopped };

// The number of processors, at least 1.
unsigned DefaultJobs();

// Reads in flight that keep a cold disk, a solid-state disk's queue or a network file system
// busy: what the readers grow to while reading waits for the disk.
inline constexpr unsigned kReadersWhileWaiting = 16;

struct IntakeSettings {
  // Files read and scanned at once. With 1, TakeIn reads and scans every file at its turn on
  // the calling thread, with no other thread involved; Start always reads on threads of its
  // own, at least one.
  unsigned jobs = 1;
  ReadSettings reading;
  TurnSettings turn;
  // "-" and pipes or devices named as paths are read as streams (the command); in a folder
  // walk such files are passed over all the same. "-" is read once, where it first stands.
  bool namedStreams = false;
  // Folder walks take names beginning with "." too (the command's --hidden).
  bool walkHidden = false;
  // Files and bytes in flight between the readers and the consumer. The consumer takes a
  // folder's first file only once the walk of the dropped folder is over, so the readers read
  // ahead while the walk goes on: with a few thousand files allowed, they sat idle for most of
  // the walk of a tree of 100,000 files. A file in flight costs its path and a few dozen
  // bytes; what it found counts against the byte limit.
  std::size_t maxFilesInFlight = 65536;
  std::size_t maxBytesInFlight = 64 * 1024 * 1024;
  // Added to the nice value of the reader threads; a window keeps its user-interface thread
  // ahead of them this way.
  int readerNiceness = 0;
  // Readers in all while reading waits for the disk (see QueueLimits::waitingReaders); jobs of
  // them read all the time. Not fewer than jobs.
  unsigned readersWhileWaiting = 0;
};

class Intake {
 public:
  Intake();
  explicit Intake(IntakeSettings settings);
  ~Intake();
  Intake(const Intake&) = delete;
  Intake& operator=(const Intake&) = delete;

  // Everything of one drop, on the calling thread, which is also where the host is called.
  // Cancelled when a read failure was answered with Cancel (the caller ends the program).
  IntakeOutcome TakeIn(const std::vector<std::string>& paths, IntakeHost& host);

  // The same for an event loop, which must not wait: Start begins, and each Drain hands the
  // host what is ready, until the time given; wake is called (on another thread) whenever
  // there is something for the next Drain, and must only post. Drain gives the outcome once
  // the intake is over. Stop ends a started intake promptly, whatever it was doing.
  void Start(std::vector<std::string> paths, std::function<void()> wake);
  std::optional<IntakeOutcome> Drain(IntakeHost& host, std::chrono::steady_clock::time_point until);
  void Stop();
  // For a started intake given up before its end (the command after a signal): hands the host
  // what was taken but not yet handed on, then what the readers found ahead of its turn, file
  // after file, each as far as it was read. Only Stop may follow.
  void HandOnReadAhead(IntakeHost& host);

  // Deep search on or off, from the next intake on.
  void SetDeepSearch(bool on) noexcept { settings_.reading.deep = on; }
  // The address rules, from the next intake on.
  void SetRules(AddressRules rules) noexcept { settings_.reading.rules = rules; }
  // The seconds deep search may decode one file (0: the default), from the next intake on.
  void SetDeepTimeout(unsigned seconds) noexcept {
    settings_.reading.deepLimits.secondsPerFile = seconds != 0 ? seconds : deep::Limits{}.secondsPerFile;
  }

  std::int32_t ScannedFileCount() const noexcept { return scannedFileCount_; }
  // The intake's progress; may be read from any thread.
  ScanProgress Progress() const noexcept { return progress_.Snapshot(); }

 private:
  class Run;
  IntakeOutcome TakeInOneByOne(const std::vector<std::string>& paths, IntakeHost& host);
  // The end of a started intake: its threads joined.
  void Finish();

  IntakeSettings settings_;
  std::int32_t scannedFileCount_ = 0;
  ProgressCounters progress_;
  std::unique_ptr<Run> run_;
};

}  // namespace quorvex
