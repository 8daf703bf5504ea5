// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The ordered, bounded queue behind an intake with reader threads, and those readers.
//
// One thread (the walker) lays out what the intake does, in order: status texts, refused
// paths, walk problems, walked folders, files. Readers read and scan the files ahead of their
// turn, with the shape rules only; the consumer takes everything back in exactly the walker's
// order and does the per-file steps at each file's turn, so the list, its order, the file
// count and every status text are those of one thread.
//
// Files and steps travel in two queues. A folder's files go to the readers while the walk
// still runs, so reading overlaps with walking; the steps that hand them on follow only once
// the walk is over, after its messages. A FilesStep of count n stands for the next n files of
// the file queue, which holds the files in the same order, so that a folder of many files
// costs a step, not a step per file.
//
// This is the intake's only flow control: at most maxFilesInFlight files are claimed and not
// yet taken, and readers stop claiming while what such files found reaches maxBytesInFlight.
// A big file hands its findings on in pieces; while its turn has not come, its reader waits
// once a few pieces are held, so a file of any size costs bounded memory. A file bigger still
// is split into parts that all readers scan at once (FileReader::ScanPart); the parts are
// handed on in their order, and only a few of them may wait scanned ahead of the consumer.
//
// A reader's read-failure question waits in the file's slot until everything before the file
// has been taken; the consumer then asks it and hands the answer back.
//
// Readers time how long opening and reading a file takes them. While that is long (the bytes
// come from the disk, not from memory), the waiting readers join in, so that many reads are in
// flight (they are started the first time it is long); once reading is quick again, they stop
// after their file. Scanning is the same work whoever does it, so the results do not change.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "extraction/file_findings.h"
#include "extraction/file_reader.h"
#include "extraction/folder_walk.h"
#include "extraction/scan_progress.h"

namespace quorvex {

struct QueueLimits {
  unsigned readers = 2;
  // Readers beside those, which read only while reading waits for the disk (see below): a cold
  // disk or a network file system is kept busy with many reads at once, while a tree in memory
  // keeps to one reader per job.
  unsigned waitingReaders = 0;
  std::size_t maxFilesInFlight = 1024;
  std::size_t maxBytesInFlight = 64 * 1024 * 1024;
  // Added to the readers' nice value: a window lets its user-interface thread go first.
  int readerNiceness = 0;
};

// A file for the readers.
struct FileToRead {
  std::string path;
  Opening how = Opening::Look;
};

// The steps of the intake, in the walker's order.
struct StatusStep {
  std::string text;  // the status line's new text
};
struct RefusedStep {
  std::string text;  // the finished message for a dropped path that is not taken in
};
struct WalkProblemStep {
  WalkProblem problem;
};
// The host is asked whether to go on (IntakeHost::KeepGoing).
struct KeepGoingStep {};
struct WalkedStep {
  std::shared_ptr<const std::vector<std::string>> files;  // in the order they are read
  std::size_t passedOver = 0;  // entries the walk passed over for their names
};
// The next count files of the file queue, in a row.
struct FilesStep {
  std::size_t count = 1;
};
using IntakeStep = std::variant<StatusStep, RefusedStep, WalkProblemStep, KeepGoingStep, WalkedStep, FilesStep>;

// Appends step to steps (a vector or a deque of them); files right after files only add their
// count to the step before.
template <typename Steps>
void AppendStep(Steps& steps, IntakeStep&& step) {
  if (const FilesStep* files = std::get_if<FilesStep>(&step); files != nullptr && !steps.empty()) {
    if (FilesStep* last = std::get_if<FilesStep>(&steps.back())) {
      last->count += files->count;
      return;
    }
  }
  steps.push_back(std::move(step));
}

class IntakeQueue {
 public:
  // wake: called (on any thread, never under a lock) when something became ready for a consumer
  // that is not waiting in Take; it must only post, never call the consumer. May be empty.
  IntakeQueue(const QueueLimits& limits, const ReadSettings& reading, ProgressCounters& progress,
              std::function<void()> wake = {});
  ~IntakeQueue();
  IntakeQueue(const IntakeQueue&) = delete;
  IntakeQueue& operator=(const IntakeQueue&) = delete;

  // Walker side; each returns false once the queue is ending: the walker should stop.
  // Files to read, in the order their FilesSteps will come; several at once for one wake-up.
  bool PushFiles(std::vector<FileToRead>& files);
  // Steps, several at once; steps is emptied.
  bool PushSteps(std::vector<IntakeStep>& steps);
  // Nothing more will be pushed.
  void Close();
  bool Ending() const;

  // Consumer side: a step, the next piece of the file whose turn it is, or its reader's
  // question (answer it with Answer before taking more).
  struct PieceItem {
    std::string path;
    FileFindings piece;
  };
  struct QuestionItem {
    ReadFailure failure;
  };
  using Item = std::variant<IntakeStep, PieceItem, QuestionItem>;
  enum class Next { Items, NotYet, End };
  // Appends the items that are ready, in order, to items, at most kMostTaken of them; a
  // question is the last one. Waits up to wait for the first. NotYet when nothing was ready by
  // then; End once the walker closed and everything was taken, or the queue is ending.
  static constexpr std::size_t kMostTaken = 256;
  Next Take(std::vector<Item>& items, std::chrono::milliseconds wait);
  void Answer(ReadFailureAnswer answer);
  // Everything taken has been handled: its room in flight is free again, and the room of its
  // pieces goes back to the readers to fill again (an allocation per file, freed on another
  // thread, costs more than scanning a small file does). items is emptied.
  void GiveBack(std::vector<Item>& items);

  // For a consumer that gives up waiting for its turn (the command after a signal): the pieces
  // that are ready and not yet taken, one list per file in the walker's order, each file's as
  // far as they are ready from its next piece on. Files being read get up to grace to end
  // first. Readers go on; nothing else should be taken after this but End.
  std::vector<std::vector<Item>> TakeReadAhead(std::chrono::milliseconds grace);

  // Wakes every wait and stops the readers; what they were doing is dropped. Joined here or in
  // the destructor.
  void End();

 private:
  // A piece of a file's findings: handed on by its one reader, or a part of a split file,
  // scanned by whichever reader took it.
  struct Piece {
    FileFindings findings;
    bool ready = false;
  };
  // A file's pieces not yet taken, in order. Most files have one piece: an empty queue holds
  // no memory (a std::deque allocates two blocks as soon as it is made, for every file read).
  class PieceQueue {
   public:
    bool empty() const noexcept { return head_ == pieces_.size(); }
    std::size_t size() const noexcept { return pieces_.size() - head_; }
    Piece& front() noexcept { return pieces_[head_]; }
    const Piece& front() const noexcept { return pieces_[head_]; }
    Piece& back() noexcept { return pieces_.back(); }
    Piece& operator[](std::size_t i) noexcept { return pieces_[head_ + i]; }
    Piece& emplace_back() { return pieces_.emplace_back(); }
    void resize(std::size_t n) { pieces_.resize(head_ + n); }
    void pop_back() { pieces_.pop_back(); }
    void pop_front() {
      if (++head_ < pieces_.size()) return;
      pieces_.clear();
      head_ = 0;
    }

   private:
    std::vector<Piece> pieces_;
    std::size_t head_ = 0;
  };
  // A split file: the file its parts are read from (until all are scanned), how many parts
  // are still to be scanned, and where an early end (a read failure answered "skip" or
  // "cancel") cut it off.
  struct SplitParts {
    std::shared_ptr<ReadableFile> file;
    std::uint64_t partsLeft = 0;
    std::uint64_t endedAt = UINT64_MAX;
  };
  // A reader's read-failure question, from when it is put until its reader has the answer.
  struct Question {
    ReadFailure failure;
    std::uint64_t piece = 0;  // the piece whose reader asked
    bool taken = false;       // by the consumer, to be asked
    std::optional<ReadFailureAnswer> answer;
  };
  // The walker lays out a slot for every file long before its turn, so a slot is kept small:
  // what only a split file or a question needs is held apart.
  struct FileSlot {
    std::string path;
    Opening how = Opening::Look;
    enum class State : unsigned char { Waiting, Claimed, Done } state = State::Waiting;
    PieceQueue pieces;             // not yet taken, in order; the last one once Done
    std::uint64_t piecesTaken = 0;  // pieces before the front one, taken already
    std::unique_ptr<SplitParts> split;  // null: not split
    std::unique_ptr<Question> question;
  };
  // A part of a split file for a reader to scan.
  struct PartJob {
    FileSlot* slot = nullptr;
    std::uint64_t index = 0;
  };
  class SlotTurn;

  // waiting: one of the readers that read only while reading waits for the disk.
  void ReaderLoop(bool waiting);
  // A reader took this long to open and read a file (or a part).
  void NoteReadTime(std::chrono::nanoseconds time);
  void StartWaitingReaders() noexcept;
  // Scans a part of a split file and puts it in its place; called with the lock held, which it
  // gives up while scanning.
  void ScanPart(FileReader& reader, std::unique_lock<std::mutex>& lock, const PartJob& job);
  // The next file to claim, or null; called with the lock held.
  FileSlot* Claim();
  // Whether a reader may take a part now: only a few may wait scanned ahead of the consumer.
  bool HasRoomForPart() const;
  // Puts a piece of a file's findings in its place; called with the lock held.
  void PutPiece(FileSlot& slot, std::uint64_t index, FileFindings&& findings);
  bool FrontReady() const;
  bool HasRoom() const;
  // Room enough again to wake the readers: each wake-up costs about as much as reading a small
  // file, so sleeping readers are woken only once half the window is free.
  bool HasRoomToWake() const;
  // Whether a waiting consumer should be woken now: not for every file but once a batch is
  // ready, or when nothing else is being worked on.
  bool WorthWakingConsumer() const;
  // Called with the lock held; the wake is sent once unlocked.
  void NotifyConsumer(std::unique_lock<std::mutex>& lock, bool always);
  FileFindings SpareFindings();
  // Debug builds: the counters below agree with the slots; called with the lock held.
  void CheckCounts() const noexcept;

  const QueueLimits limits_;
  const ReadSettings reading_;
  ProgressCounters& progress_;
  const std::function<void()> wake_;

  mutable std::mutex mutex_;
  std::condition_variable readyChanged_;  // the consumer waits here
  std::condition_variable workChanged_;   // readers wait here for files, room, answers or their turn
  std::condition_variable idleChanged_;   // waiting readers wait here while reading is quick
  std::deque<IntakeStep> steps_;
  std::deque<FileSlot> files_;  // references stay valid while others come and go at the ends
  std::vector<FileFindings> spare_;
  std::size_t spareBytes_ = 0;  // held by spare_
  std::deque<PartJob> partJobs_;
  std::size_t partsInFlight_ = 0;  // parts taken by a reader, not yet taken by the consumer
  std::size_t claimIndex_ = 0;  // in files_: the first file no reader has claimed
  std::size_t filesInFlight_ = 0;  // claimed and not yet given back by the consumer
  std::size_t bytesInFlight_ = 0;
  std::size_t takenFiles_ = 0;     // taken by the consumer, not yet given back
  std::size_t takenBytes_ = 0;
  std::size_t takenParts_ = 0;
  std::size_t working_ = 0;     // claimed, not yet done
  std::size_t readyFiles_ = 0;  // done, not yet taken
  unsigned readersWaiting_ = 0;
  bool consumerWaiting_ = false;
  // How long reading a file took lately, as a moving average; above kSlowRead the waiting
  // readers read too.
  std::chrono::nanoseconds readTime_{0};
  bool readsWait_ = false;
  bool waitingStarted_ = false;  // StartWaitingReaders has run
  bool wakePending_ = false;
  bool closed_ = false;
  bool ending_ = false;
  std::vector<std::thread> readers_;
};

}  // namespace quorvex
