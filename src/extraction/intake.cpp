// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/intake.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <thread>

#include "extraction/folder_walk.h"
#include "extraction/intake_queue.h"
#include "util/messages.h"

namespace quorvex {

namespace {

// How long TakeIn waits for the next result before it asks whether to stop.
constexpr std::chrono::milliseconds kStopPoll{50};

// What the path loop does at each of its steps: either done there and then, or laid out in
// order for the consumer while readers read ahead.
class IntakeSteps {
 public:
  virtual ~IntakeSteps() = default;
  // Before each dropped path and after a walk; false ends the intake.
  virtual bool KeepGoing() = 0;
  // After each listed folder of a walk; false ends it. soFar: the files the walk has found so
  // far, in order, and for each whether its listing named it a regular file.
  virtual bool WalkKeepsGoing(const std::vector<std::string>& soFar, const std::vector<bool>& listedRegular) = 0;
  virtual void ShowStatus(std::string text) = 0;
  virtual void Refuse(std::string text) = 0;
  virtual void ReportWalkProblem(const WalkProblem& problem) = 0;
  // A walked folder's files are about to be scanned.
  // passedOver: the entries it passed over for their names.
  virtual void Walked(const std::shared_ptr<const std::vector<std::string>>& files,
                      const std::vector<bool>& listedRegular, std::size_t passedOver) = 0;
  // One file, standing at index in files; false ends the intake. how: for a file dropped on
  // its own (a walked folder's files are opened as their listing says).
  virtual bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index,
                        Opening how = Opening::Look) = 0;
  // After each file of a walked folder; false ends the intake.
  virtual bool KeepGoingAfterFolderFile() = 0;
  // The path loop has come to its end.
  virtual void Finished() {}
};

// The drop's paths in order.
void RunPaths(const std::vector<std::string>& paths, bool namedStreams, bool walkHidden, IntakeSteps& steps) {
  std::vector<std::string> files;
  std::vector<bool> listedRegular;
  std::size_t passedOver = 0;
  const WalkHooks hooks{
      [&steps](const WalkProblem& problem) { steps.ReportWalkProblem(problem); },
      [&steps, &files, &listedRegular] { return steps.WalkKeepsGoing(files, listedRegular); },
      &listedRegular,
      walkHidden,
      &passedOver,
  };
  struct FinishedAtEnd {
    IntakeSteps& steps;
    ~FinishedAtEnd() { steps.Finished(); }
  } finishedAtEnd{steps};
  // Standard input is read once, where "-" first stands. Named again, it would be read again by
  // another reader at the same time, and which of the two got the bytes would be chance.
  bool standardInputNamed = false;
  for (const std::string& path : paths) {
    if (namedStreams && path == "-") {
      if (standardInputNamed) continue;
      standardInputNamed = true;
    }
    if (!steps.KeepGoing()) return;
    steps.ShowStatus(std::string(text::kStatusSearching));
    switch (ClassifyDroppedPath(path, namedStreams)) {
      case DroppedPathKind::Unreadable:
        steps.Refuse(PathUnreadableMessage(path));
        continue;
      case DroppedPathKind::Invalid:
        steps.Refuse(PathInvalidMessage(path));
        continue;
      case DroppedPathKind::File:
      case DroppedPathKind::Stream: {
        const Opening how = ClassifyDroppedPath(path, namedStreams) == DroppedPathKind::Stream ? Opening::Stream
                                                                                              : Opening::Look;
        if (!steps.ScanFile(std::make_shared<const std::vector<std::string>>(1, path), 0, how)) return;
        continue;
      }
      case DroppedPathKind::Folder:
        break;
    }
    passedOver = 0;
    CollectFiles(path, true, files, hooks);
    const auto folder = std::make_shared<const std::vector<std::string>>(std::move(files));
    // A walk cut short must not pass for the whole folder.
    if (!steps.KeepGoing()) return;
    steps.Walked(folder, listedRegular, passedOver);
    for (std::size_t i = 0; i < folder->size(); ++i) {
      if (!steps.ScanFile(folder, i)) return;
      if (!steps.KeepGoingAfterFolderFile()) return;
    }
  }
}

// Everything at once on the calling thread: each file is read and scanned at its turn.
class OneByOneSteps final : public IntakeSteps, private ReadTurn {
 public:
  OneByOneSteps(IntakeHost& host, FileReader& reader, FileTurn& turn, ProgressCounters& progress)
      : host_(host), reader_(reader), turn_(turn), progress_(progress) {}

  IntakeOutcome outcome = IntakeOutcome::Completed;

  bool KeepGoing() override { return GoOn(host_.KeepGoing()); }
  bool WalkKeepsGoing(const std::vector<std::string>&, const std::vector<bool>&) override { return host_.KeepGoing(); }
  void ShowStatus(std::string text) override {
    // A status begins the next dropped path: no folder's files follow.
    inFolder_ = nullptr;
    GoOn(host_.Take(StatusEvent{text}));
  }
  void Refuse(std::string text) override { GoOn(host_.Take(RefusedEvent{text})); }
  void ReportWalkProblem(const WalkProblem& problem) override { GoOn(host_.Take(WalkProblemEvent{problem})); }
  void Walked(const std::shared_ptr<const std::vector<std::string>>& files,
              const std::vector<bool>& listedRegular, std::size_t passedOver) override {
    progress_.filesFound += files->size();
    inFolder_ = &listedRegular;
    GoOn(host_.Take(WalkedEvent{*files, passedOver}));
  }
  bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index,
                Opening how) override {
    if (outcome != IntakeOutcome::Completed) return false;
    if (inFolder_ == nullptr) ++progress_.filesFound;
    if (inFolder_ != nullptr) how = index < inFolder_->size() && (*inFolder_)[index] ? Opening::Listed : Opening::Look;
    path_ = &(*files)[index];
    findings_.Clear();
    reader_.Read(*path_, how, findings_, *this);
    if (outcome == IntakeOutcome::Completed) End(TakeWhole(findings_));
    if (pacer_.Due()) host_.ShowProgress(progress_.Snapshot());
    return outcome == IntakeOutcome::Completed;
  }
  bool KeepGoingAfterFolderFile() override { return GoOn(host_.KeepGoing()); }

 private:
  ReadFailureAnswer Ask(const ReadFailure& failure) override { return host_.AskReadFailure(failure); }
  bool HandOn(FileFindings& piece) override {
    End(TakeWhole(piece));
    return outcome == IntakeOutcome::Completed;
  }

  // All of the piece at once: nothing else waits on this thread.
  FileTurn::Result TakeWhole(FileFindings& piece) {
    FileTurn::Result result;
    do {
      result = turn_.Take(host_, *path_, piece);
    } while (result == FileTurn::Result::More);
    return result;
  }

  void End(FileTurn::Result result) {
    if (result == FileTurn::Result::Stopped) outcome = IntakeOutcome::Stopped;
    if (result == FileTurn::Result::Cancelled) outcome = IntakeOutcome::Cancelled;
  }
  // Whether the intake goes on, once the host said whether it goes on.
  bool GoOn(bool goOn) {
    if (!goOn && outcome == IntakeOutcome::Completed) outcome = IntakeOutcome::Stopped;
    return outcome == IntakeOutcome::Completed;
  }

  IntakeHost& host_;
  FileReader& reader_;
  FileTurn& turn_;
  ProgressCounters& progress_;
  ProgressPacer pacer_;
  FileFindings findings_;
  const std::string* path_ = nullptr;
  // The listing flags of the walked folder whose files are being scanned; null for a file
  // dropped on its own.
  const std::vector<bool>* inFolder_ = nullptr;
};

// Lays the steps out for the consumer; the host is never called here. A folder's files go to
// the readers as the walk finds them; their steps follow once the walk is over.
class WalkerSteps final : public IntakeSteps {
 public:
  WalkerSteps(IntakeQueue& queue, ProgressCounters& progress) : queue_(queue), progress_(progress) {}

  bool KeepGoing() override { return Push(KeepGoingStep{}); }
  bool WalkKeepsGoing(const std::vector<std::string>& soFar, const std::vector<bool>& listedRegular) override {
    // A new walk begins with an empty list.
    if (soFar.size() < filesSent_) filesSent_ = 0;
    if (soFar.size() - filesSent_ >= kBatch) {
      std::vector<FileToRead> found = FilesFrom(soFar, listedRegular, filesSent_);
      filesSent_ = soFar.size();
      progress_.filesFound += found.size();
      if (!queue_.PushFiles(found)) return false;
    }
    return !queue_.Ending();
  }
  void ShowStatus(std::string text) override { Push(StatusStep{std::move(text)}); }
  void Refuse(std::string text) override { Push(RefusedStep{std::move(text)}); }
  void ReportWalkProblem(const WalkProblem& problem) override {
    steps_.emplace_back(WalkProblemStep{problem});
    Flush();
  }
  void Walked(const std::shared_ptr<const std::vector<std::string>>& files,
              const std::vector<bool>& listedRegular, std::size_t passedOver) override {
    // What the walk found after the last batch it sent.
    std::vector<FileToRead> rest = FilesFrom(*files, listedRegular, filesSent_);
    filesSent_ = 0;
    progress_.filesFound += rest.size();
    queue_.PushFiles(rest);
    steps_.emplace_back(WalkedStep{files, passedOver});
    Flush();
    inFolder_ = true;
  }
  bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index,
                Opening how) override {
    if (!inFolder_) {
      ++progress_.filesFound;
      std::vector<FileToRead> one{FileToRead{(*files)[index], how}};
      if (!queue_.PushFiles(one)) return false;
    }
    // The files of a row share one step (see FilesStep).
    AppendStep(steps_, FilesStep{});
    return ++filesInSteps_ < kBatch || Flush();
  }
  // The consumer asks the host after every file anyway.
  bool KeepGoingAfterFolderFile() override { return true; }
  void Finished() override { Flush(); }

 private:
  // Files and steps go to the queue in batches, each one lock and at most one wake-up.
  static constexpr std::size_t kBatch = 256;

  bool Flush() {
    filesInSteps_ = 0;
    return steps_.empty() || queue_.PushSteps(steps_);
  }

  // The walk's files from index first on. A flag the walk could not note (no memory for it)
  // counts as not known to be regular.
  static std::vector<FileToRead> FilesFrom(const std::vector<std::string>& files,
                                           const std::vector<bool>& listedRegular, std::size_t first) {
    std::vector<FileToRead> result;
    result.reserve(files.size() - std::min(first, files.size()));
    for (std::size_t i = first; i < files.size(); ++i) {
      result.push_back(FileToRead{files[i], i < listedRegular.size() && listedRegular[i] ? Opening::Listed : Opening::Look});
    }
    return result;
  }

  bool Push(IntakeStep step) {
    // A status or a check begins the next dropped path: no folder's files follow.
    inFolder_ = false;
    steps_.push_back(std::move(step));
    return Flush();
  }

  IntakeQueue& queue_;
  ProgressCounters& progress_;
  std::vector<IntakeStep> steps_;
  std::size_t filesSent_ = 0;     // of the folder being walked
  std::size_t filesInSteps_ = 0;  // the files that steps_ stands for
  bool inFolder_ = false;         // the file steps now coming are those of a walked folder
};

}  // namespace

// A started intake: the walker, the readers behind the queue, and where the consumer stands.
class Intake::Run {
 public:
  Run(Intake& intake, std::vector<std::string> paths, std::function<void()> wake)
      : queue_(QueueLimits{std::max(1u, intake.settings_.jobs),
                           intake.settings_.readersWhileWaiting > intake.settings_.jobs
                               ? intake.settings_.readersWhileWaiting - std::max(1u, intake.settings_.jobs)
                               : 0,
                           intake.settings_.maxFilesInFlight, intake.settings_.maxBytesInFlight,
                           intake.settings_.readerNiceness},
               intake.settings_.reading, intake.progress_, std::move(wake)),
        turn_(intake.settings_.turn, intake.scannedFileCount_, intake.progress_),
        turnSettings_(intake.settings_.turn),
        fileCount_(intake.scannedFileCount_),
        progress_(intake.progress_) {
    walker_ = std::thread([this, paths = std::move(paths), namedStreams = intake.settings_.namedStreams,
                           walkHidden = intake.settings_.walkHidden] {
      try {
        WalkerSteps steps(queue_, progress_);
        RunPaths(paths, namedStreams, walkHidden, steps);
      } catch (...) {
        walkerFailure_ = std::current_exception();
      }
      queue_.Close();
    });
  }
  ~Run() { EndThreads(); }

  // Hands the host what is ready until the time given, waiting up to wait for more when
  // nothing is. The outcome once the intake is over.
  std::optional<IntakeOutcome> Drain(IntakeHost& host, std::chrono::steady_clock::time_point until,
                                     std::chrono::milliseconds wait) {
    for (;;) {
      if (next_ == items_.size()) {
        queue_.GiveBack(items_);
        next_ = 0;
        const IntakeQueue::Next taken = queue_.Take(items_, wait);
        if (taken == IntakeQueue::Next::End) return IntakeOutcome::Completed;
        if (taken == IntakeQueue::Next::NotYet) {
          if (pacer_.Due()) host.ShowProgress(progress_.Snapshot());
          if (wait.count() <= 0) return std::nullopt;
          if (!host.KeepGoing()) return IntakeOutcome::Stopped;
          continue;
        }
      }
      bool more = false;
      if (const auto end = Handle(items_[next_], host, more)) return end;
      if (!more) ++next_;
      if (std::chrono::steady_clock::now() >= until) {
        if (pacer_.Due()) host.ShowProgress(progress_.Snapshot());
        return std::nullopt;
      }
    }
  }

  void HandOnReadAhead(IntakeHost& host) {
    // First what this consumer took already: it is in turn.
    for (; next_ < items_.size(); ++next_) {
      bool more = false;
      do {
        more = false;
        if (Handle(items_[next_], host, more)) return;
      } while (more);
    }
    // A stream the signal ended, or a file half read, is done within a moment; a read that
    // hangs (a pipe no writer opens, a lost network share) is not waited for longer.
    std::vector<std::vector<IntakeQueue::Item>> files = queue_.TakeReadAhead(std::chrono::milliseconds(500));
    for (std::size_t i = 0; i < files.size(); ++i) {
      // The first file is the one whose turn it is, maybe begun; each later one begins anew.
      FileTurn later(turnSettings_, fileCount_, progress_);
      FileTurn& turn = i == 0 ? turn_ : later;
      for (IntakeQueue::Item& item : files[i]) {
        IntakeQueue::PieceItem& piece = std::get<IntakeQueue::PieceItem>(item);
        FileTurn::Result result = FileTurn::Result::More;
        while (result == FileTurn::Result::More) result = turn.Take(host, piece.path, piece.piece);
        if (result != FileTurn::Result::GoOn) return;
      }
    }
  }

  // Stops the readers and the walker; whether the walker failed.
  void EndThreads() {
    queue_.End();
    if (walker_.joinable()) walker_.join();
  }
  std::exception_ptr WalkerFailure() const { return walkerFailure_; }

 private:
  // more: the item is not yet all handled (a piece with many addresses); handle it again.
  std::optional<IntakeOutcome> Handle(IntakeQueue::Item& item, IntakeHost& host, bool& more) {
    if (const IntakeStep* step = std::get_if<IntakeStep>(&item)) return HandleStep(*step, host);
    if (const IntakeQueue::QuestionItem* question = std::get_if<IntakeQueue::QuestionItem>(&item)) {
      queue_.Answer(host.AskReadFailure(question->failure));
      return std::nullopt;
    }
    IntakeQueue::PieceItem& piece = std::get<IntakeQueue::PieceItem>(item);
    switch (turn_.Take(host, piece.path, piece.piece)) {
      case FileTurn::Result::Stopped:
        return IntakeOutcome::Stopped;
      case FileTurn::Result::Cancelled:
        return IntakeOutcome::Cancelled;
      case FileTurn::Result::More:
        more = true;
        return std::nullopt;
      case FileTurn::Result::GoOn:
        break;
    }
    if (piece.piece.last && !host.KeepGoing()) return IntakeOutcome::Stopped;
    if (piece.piece.last && pacer_.Due()) host.ShowProgress(progress_.Snapshot());
    return std::nullopt;
  }

  std::optional<IntakeOutcome> HandleStep(const IntakeStep& step, IntakeHost& host) {
    const bool goOn = std::visit(
        Overloaded{
            [&host](const KeepGoingStep&) { return host.KeepGoing(); },
            // Never taken as a step: its files come as pieces.
            [](const FilesStep&) { return true; },
            [&host](const StatusStep& status) { return host.Take(StatusEvent{status.text}); },
            [&host](const RefusedStep& refused) { return host.Take(RefusedEvent{refused.text}); },
            [&host](const WalkProblemStep& problem) { return host.Take(WalkProblemEvent{problem.problem}); },
            [&host](const WalkedStep& walked) { return host.Take(WalkedEvent{*walked.files, walked.passedOver}); },
        },
        step);
    if (!goOn) return IntakeOutcome::Stopped;
    return std::nullopt;
  }

  IntakeQueue queue_;
  FileTurn turn_;
  const TurnSettings& turnSettings_;
  std::int32_t& fileCount_;
  ProgressCounters& progress_;
  ProgressPacer pacer_;
  std::vector<IntakeQueue::Item> items_;
  std::size_t next_ = 0;  // in items_: the first not yet handled
  std::thread walker_;
  std::exception_ptr walkerFailure_;
};

DroppedPathKind ClassifyDroppedPath(const std::string& path, bool namedStreams) {
  if (namedStreams && path == "-") return DroppedPathKind::Stream;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DroppedPathKind::Unreadable;
  if (path.find('?') != std::string::npos) return DroppedPathKind::Invalid;
  if (S_ISDIR(info.st_mode)) return DroppedPathKind::Folder;
  if (namedStreams && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) return DroppedPathKind::Stream;
  return DroppedPathKind::File;
}

unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

Intake::Intake() = default;
Intake::Intake(IntakeSettings settings) : settings_(std::move(settings)) {}
Intake::~Intake() { Stop(); }

IntakeOutcome Intake::TakeIn(const std::vector<std::string>& paths, IntakeHost& host) {
  if (settings_.jobs <= 1) return TakeInOneByOne(paths, host);
  try {
    Start(paths, {});
  } catch (const std::system_error&) {
    // The system gives no more threads: the drop is taken in on this one, with the same result.
    run_.reset();
    return TakeInOneByOne(paths, host);
  }
  struct StopAtEnd {
    Intake& intake;
    ~StopAtEnd() { intake.Stop(); }
  } stopAtEnd{*this};
  const auto never = std::chrono::steady_clock::time_point::max();
  std::optional<IntakeOutcome> outcome;
  while (!outcome) outcome = run_->Drain(host, never, kStopPoll);
  const std::exception_ptr walkerFailure = run_->WalkerFailure();
  Finish();
  host.ShowProgress(progress_.Snapshot());
  if (walkerFailure && *outcome == IntakeOutcome::Completed) std::rethrow_exception(walkerFailure);
  return *outcome;
}

IntakeOutcome Intake::TakeInOneByOne(const std::vector<std::string>& paths, IntakeHost& host) {
  progress_.Reset();
  FileReader reader(settings_.reading, &progress_);
  FileTurn turn(settings_.turn, scannedFileCount_, progress_);
  OneByOneSteps steps(host, reader, turn, progress_);
  RunPaths(paths, settings_.namedStreams, settings_.walkHidden, steps);
  host.ShowProgress(progress_.Snapshot());
  return steps.outcome;
}

void Intake::Start(std::vector<std::string> paths, std::function<void()> wake) {
  Stop();
  progress_.Reset();
  run_ = std::make_unique<Run>(*this, std::move(paths), std::move(wake));
}

void Intake::HandOnReadAhead(IntakeHost& host) {
  if (run_) run_->HandOnReadAhead(host);
}

std::optional<IntakeOutcome> Intake::Drain(IntakeHost& host, std::chrono::steady_clock::time_point until) {
  if (!run_) return IntakeOutcome::Stopped;
  const std::optional<IntakeOutcome> outcome = run_->Drain(host, until, std::chrono::milliseconds(0));
  if (!outcome) return outcome;
  const std::exception_ptr walkerFailure = run_->WalkerFailure();
  Finish();
  host.ShowProgress(progress_.Snapshot());
  if (walkerFailure && *outcome == IntakeOutcome::Completed) std::rethrow_exception(walkerFailure);
  return outcome;
}

void Intake::Stop() {
  if (run_) Finish();
}

void Intake::Finish() {
  run_->EndThreads();
  run_.reset();
}

}  // namespace quorvex
