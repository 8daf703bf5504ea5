// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/intake.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "util/messages.h"

namespace quorvex {

namespace {

// How long the calling thread waits for the next result before it asks whether to stop.
constexpr std::chrono::milliseconds kStopPoll{50};
constexpr std::uint64_t kLargestWhole = 64ull * 1000 * 1000;

// What the path loop does at each of its steps: either done there and then, or laid out in
// order for the calling thread while workers read ahead.
class IntakeSteps {
 public:
  virtual ~IntakeSteps() = default;
  // Before each dropped path and after a walk; true ends the intake.
  virtual bool StopRequested() = 0;
  // After each listed folder of a walk; soFar: the files the walk has found so far, in order,
  // and for each whether its listing named it a regular file.
  virtual bool WalkStopRequested(const std::vector<std::string>& soFar, const std::vector<bool>& listedRegular) = 0;
  virtual void ShowStatus(std::string text) = 0;
  virtual void ShowStopMessage(std::string text) = 0;
  virtual void ReportWalkProblem(const WalkProblem& problem) = 0;
  // A walked folder's files are about to be scanned.
  virtual void FolderCollected(const std::shared_ptr<const std::vector<std::string>>& files,
                               const std::vector<bool>& listedRegular) = 0;
  // One file, standing at index in files; false ends the intake.
  virtual bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index) = 0;
  // After each file of a walked folder; true ends the intake.
  virtual bool StopRequestedAfterFolderFile() = 0;
  // The path loop has come to its end.
  virtual void Finished() {}
};

// The drop's paths in order. Returns the files of the last walked folder.
std::shared_ptr<const std::vector<std::string>> RunPaths(const std::vector<std::string>& paths, IntakeSteps& steps) {
  std::shared_ptr<const std::vector<std::string>> lastFolder;
  std::vector<std::string> files;
  std::vector<bool> listedRegular;
  const WalkHooks hooks{
      [&steps](const WalkProblem& problem) { steps.ReportWalkProblem(problem); },
      [&steps, &files, &listedRegular] { return steps.WalkStopRequested(files, listedRegular); },
      &listedRegular,
  };
  struct FinishedAtEnd {
    IntakeSteps& steps;
    ~FinishedAtEnd() { steps.Finished(); }
  } finishedAtEnd{steps};
  for (const std::string& path : paths) {
    if (steps.StopRequested()) return lastFolder;
    steps.ShowStatus(std::string(text::kStatusSearching));
    switch (ClassifyDroppedPath(path)) {
      case DroppedPathKind::Unreadable:
        steps.ShowStopMessage(PathUnreadableMessage(path));
        continue;
      case DroppedPathKind::Invalid:
        steps.ShowStopMessage(PathInvalidMessage(path));
        continue;
      case DroppedPathKind::File:
        if (!steps.ScanFile(std::make_shared<const std::vector<std::string>>(1, path), 0)) return lastFolder;
        continue;
      case DroppedPathKind::Folder:
        break;
    }
    CollectFiles(path, true, files, hooks);
    lastFolder = std::make_shared<const std::vector<std::string>>(std::move(files));
    // A walk cut short must not pass for the whole folder.
    if (steps.StopRequested()) return lastFolder;
    steps.FolderCollected(lastFolder, listedRegular);
    for (std::size_t i = 0; i < lastFolder->size(); ++i) {
      if (!steps.ScanFile(lastFolder, i)) return lastFolder;
      if (steps.StopRequestedAfterFolderFile()) return lastFolder;
    }
  }
  return lastFolder;
}

std::optional<IntakeOutcome> EndingOutcome(ScanFileOutcome outcome) {
  switch (outcome) {
    case ScanFileOutcome::Cancelled:
      return IntakeOutcome::Cancelled;
    case ScanFileOutcome::Stopped:
      return IntakeOutcome::Stopped;
    default:
      return std::nullopt;
  }
}

// Everything at once on the calling thread.
class OneByOneSteps final : public IntakeSteps {
 public:
  OneByOneSteps(IntakeHost& host, FileTurn& turn, ProgressCounters& progress)
      : host_(host), turn_(turn), progress_(progress) {}

  IntakeOutcome outcome = IntakeOutcome::Completed;

  bool StopRequested() override { return Stop(host_.StopRequested()); }
  bool WalkStopRequested(const std::vector<std::string>&, const std::vector<bool>&) override {
    return host_.StopRequested();
  }
  void ShowStatus(std::string text) override { host_.ShowStatus(text); }
  void ShowStopMessage(std::string text) override { host_.ShowStopMessage(text); }
  void ReportWalkProblem(const WalkProblem& problem) override { host_.ReportWalkProblem(problem); }
  void FolderCollected(const std::shared_ptr<const std::vector<std::string>>& files,
                       const std::vector<bool>&) override {
    progress_.filesFound += files->size();
    host_.FolderCollected(*files);
  }
  bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index) override {
    if (files->size() == 1) ++progress_.filesFound;
    if (const auto end = EndingOutcome(turn_.HandOn((*files)[index], nullptr))) {
      outcome = *end;
      return false;
    }
    return true;
  }
  bool StopRequestedAfterFolderFile() override { return Stop(host_.StopRequested()); }

 private:
  bool Stop(bool stop) {
    if (stop) outcome = IntakeOutcome::Stopped;
    return stop;
  }

  IntakeHost& host_;
  FileTurn& turn_;
  ProgressCounters& progress_;
};

// Lays the steps out for the calling thread; the host is never called here. A folder's files
// go to the workers as the walk finds them; their steps follow once the walk is over.
class ProducerSteps final : public IntakeSteps {
 public:
  ProducerSteps(ScanPipeline& pipeline, ProgressCounters& progress) : pipeline_(pipeline), progress_(progress) {}

  bool StopRequested() override { return !Push(PipelineStep::Kind::StopCheck); }
  bool WalkStopRequested(const std::vector<std::string>& soFar, const std::vector<bool>& listedRegular) override {
    // A new walk begins with an empty list.
    if (soFar.size() < filesSent_) filesSent_ = 0;
    if (soFar.size() - filesSent_ >= kBatch) {
      std::vector<FileToRead> found = FilesFrom(soFar, listedRegular, filesSent_);
      filesSent_ = soFar.size();
      progress_.filesFound += found.size();
      if (!pipeline_.PushFiles(found)) return true;
    }
    return pipeline_.Ending();
  }
  void ShowStatus(std::string text) override { Push(PipelineStep::Kind::Status, std::move(text)); }
  void ShowStopMessage(std::string text) override { Push(PipelineStep::Kind::StopMessage, std::move(text)); }
  void ReportWalkProblem(const WalkProblem& problem) override {
    PipelineStep step;
    step.kind = PipelineStep::Kind::WalkProblem;
    step.text = problem.path;
    step.problemKind = problem.kind;
    step.errorNumber = problem.errorNumber;
    steps_.push_back(std::move(step));
    Flush();
  }
  void FolderCollected(const std::shared_ptr<const std::vector<std::string>>& files,
                       const std::vector<bool>& listedRegular) override {
    // What the walk found after the last batch it sent.
    std::vector<FileToRead> rest = FilesFrom(*files, listedRegular, filesSent_);
    filesSent_ = 0;
    progress_.filesFound += rest.size();
    pipeline_.PushFiles(rest);
    PipelineStep step;
    step.kind = PipelineStep::Kind::FolderCollected;
    step.files = files;
    steps_.push_back(std::move(step));
    Flush();
    inFolder_ = true;
  }
  bool ScanFile(const std::shared_ptr<const std::vector<std::string>>& files, std::size_t index) override {
    if (!inFolder_) {
      ++progress_.filesFound;
      std::vector<FileToRead> one{FileToRead{(*files)[index]}};
      if (!pipeline_.PushFiles(one)) return false;
    }
    PipelineStep step;
    step.kind = PipelineStep::Kind::File;
    steps_.push_back(std::move(step));
    return steps_.size() < kBatch || Flush();
  }
  // The calling thread asks the host after every file anyway.
  bool StopRequestedAfterFolderFile() override { return false; }
  void Finished() override { Flush(); }

 private:
  // Files and steps go to the pipeline in batches, each one lock and at most one wake-up.
  static constexpr std::size_t kBatch = 256;

  bool Flush() { return steps_.empty() || pipeline_.PushSteps(steps_); }

  // The walk's files from index first on. A flag the walk could not note (no memory for it)
  // counts as not known to be regular.
  static std::vector<FileToRead> FilesFrom(const std::vector<std::string>& files,
                                           const std::vector<bool>& listedRegular, std::size_t first) {
    std::vector<FileToRead> result;
    result.reserve(files.size() - std::min(first, files.size()));
    for (std::size_t i = first; i < files.size(); ++i) {
      result.push_back(FileToRead{files[i], i < listedRegular.size() && listedRegular[i]});
    }
    return result;
  }

  bool Push(PipelineStep::Kind kind, std::string text = {}) {
    // A status or a check begins the next dropped path: no folder's files follow.
    inFolder_ = false;
    PipelineStep step;
    step.kind = kind;
    step.text = std::move(text);
    steps_.push_back(std::move(step));
    return Flush();
  }

  ScanPipeline& pipeline_;
  ProgressCounters& progress_;
  std::vector<PipelineStep> steps_;
  std::size_t filesSent_ = 0;  // of the folder being walked
  bool inFolder_ = false;      // the file steps now coming are those of a walked folder
};

// The available memory as the kernel estimates it; 0 when it cannot be told.
std::uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    std::uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

}  // namespace

DroppedPathKind ClassifyDroppedPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DroppedPathKind::Unreadable;
  if (path.find('?') != std::string::npos) return DroppedPathKind::Invalid;
  return S_ISDIR(info.st_mode) ? DroppedPathKind::Folder : DroppedPathKind::File;
}

std::string PathUnreadableMessage(const std::string& path) {
  std::string text(text::kPathUnreadableBefore);
  text += path;
  text += text::kPathUnreadableAfter;
  return text;
}

std::string PathInvalidMessage(const std::string& path) {
  std::string text(text::kPathInvalidBefore);
  text += path;
  text += text::kPathInvalidAfter;
  return text;
}

unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

std::uint64_t DefaultWindowedThreshold() {
  static const std::uint64_t threshold = [] {
    const std::uint64_t available = AvailableMemory();
    return available == 0 ? kLargestWhole : std::clamp<std::uint64_t>(available / 4, 1, kLargestWhole);
  }();
  return threshold;
}

Intake::Intake(IntakeSettings settings) : settings_(std::move(settings)) {}

const std::vector<std::string>& Intake::FileList() const noexcept {
  static const std::vector<std::string> kNone;
  return fileList_ ? *fileList_ : kNone;
}

IntakeOutcome Intake::TakeIn(const std::vector<std::string>& paths, IntakeHost& host) {
  progress_.Reset();
  peakFilesInFlight_ = 0;
  const bool parallel = settings_.jobs > 1 && settings_.reading.source != FileReading::Source::Host;
  if (!parallel) return TakeInOneByOne(paths, host);
  std::optional<ScanPipeline> pipeline;
  try {
    const PipelineLimits limits{settings_.jobs, settings_.maxFilesInFlight, settings_.maxBytesInFlight,
                                settings_.workerNiceness};
    pipeline.emplace(limits, settings_.reading, progress_);
  } catch (const std::system_error&) {
    // The system gives no more threads: the drop is taken in on this one, with the same result.
    return TakeInOneByOne(paths, host);
  }
  return TakeInParallel(paths, host, *pipeline);
}

IntakeOutcome Intake::TakeInOneByOne(const std::vector<std::string>& paths, IntakeHost& host) {
  ProgressReporter reporter(progress_, host);
  FileTurn turn(host, settings_.reading, scannedFileCount_, progress_, reporter);
  OneByOneSteps steps(host, turn, progress_);
  if (auto lastFolder = RunPaths(paths, steps)) fileList_ = std::move(lastFolder);
  reporter.Final();
  return steps.outcome;
}

IntakeOutcome Intake::TakeInParallel(const std::vector<std::string>& paths, IntakeHost& host, ScanPipeline& pipeline) {
  std::shared_ptr<const std::vector<std::string>> lastFolder;
  std::exception_ptr producerFailure;
  std::thread producer([&] {
    try {
      ProducerSteps steps(pipeline, progress_);
      lastFolder = RunPaths(paths, steps);
    } catch (...) {
      producerFailure = std::current_exception();
    }
    pipeline.Close();
  });
  // However the calling thread leaves, the others are stopped and joined first.
  struct Joiner {
    ScanPipeline& pipeline;
    std::thread& producer;
    ~Joiner() {
      pipeline.End();
      if (producer.joinable()) producer.join();
    }
  } joiner{pipeline, producer};

  ProgressReporter reporter(progress_, host);
  FileTurn turn(host, settings_.reading, scannedFileCount_, progress_, reporter);
  IntakeOutcome outcome = IntakeOutcome::Completed;
  PipelineStep entry;
  bool goOn = true;
  while (goOn) {
    switch (pipeline.TakeNext(entry, kStopPoll)) {
      case ScanPipeline::Next::End:
        goOn = false;
        continue;
      case ScanPipeline::Next::NotYet:
        if (host.StopRequested()) {
          outcome = IntakeOutcome::Stopped;
          goOn = false;
        }
        reporter.Tick();
        continue;
      case ScanPipeline::Next::Step:
        break;
    }
    switch (entry.kind) {
      case PipelineStep::Kind::Status:
        host.ShowStatus(entry.text);
        break;
      case PipelineStep::Kind::StopMessage:
        host.ShowStopMessage(entry.text);
        break;
      case PipelineStep::Kind::WalkProblem:
        host.ReportWalkProblem(WalkProblem{entry.problemKind, std::move(entry.text), entry.errorNumber});
        break;
      case PipelineStep::Kind::StopCheck:
        if (host.StopRequested()) {
          outcome = IntakeOutcome::Stopped;
          goOn = false;
        }
        break;
      case PipelineStep::Kind::FolderCollected:
        host.FolderCollected(*entry.files);
        break;
      case PipelineStep::Kind::File:
        if (const auto end = EndingOutcome(turn.HandOn(entry.text, &entry.findings))) {
          outcome = *end;
          goOn = false;
        } else if (host.StopRequested()) {
          outcome = IntakeOutcome::Stopped;
          goOn = false;
        }
        break;
    }
  }
  pipeline.End();
  producer.join();
  peakFilesInFlight_ = pipeline.PeakFilesInFlight();
  if (lastFolder) fileList_ = std::move(lastFolder);
  reporter.Final();
  if (producerFailure && outcome == IntakeOutcome::Completed) std::rethrow_exception(producerFailure);
  return outcome;
}

}  // namespace quorvex
