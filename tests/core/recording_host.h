// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// An intake host that writes down everything the intake asks of it, in order, as one list of
// lines, so that two intakes can be compared line for line: statuses, addresses, questions,
// messages, walk problems, walked folders and filter fetches.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "util/file_io.h"

namespace quorvex::testing {

class RecordingHost : public IntakeHost {
 public:
  std::vector<std::string> events;
  std::vector<ScanProgress> progress;
  // Answers to read-failure questions per path, used in order; Skip once they run out.
  std::map<std::string, std::vector<ReadFailureAnswer>> answers;
  // The filters handed out; a test may change them from any of the callbacks below.
  FilterSettings filters;
  // Called after each address is recorded; false makes the sink ask to stop.
  std::function<bool(const std::string& address)> onTake;
  std::function<void(const std::string& path)> onQuestion;
  std::function<bool()> stopRequested;
  // False: a host that shows no status texts.
  bool showsStatus = true;
  bool ShowsStatus() const override { return showsStatus; }
  // Statuses of scanned files so far, readable from other threads.
  std::atomic<std::size_t> filesShown{0};

  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override {
    events.push_back("ask " + path + " | " + message);
    if (onQuestion) onQuestion(path);
    std::vector<ReadFailureAnswer>& planned = answers[path];
    if (planned.empty()) return ReadFailureAnswer::Skip;
    const ReadFailureAnswer answer = planned.front();
    planned.erase(planned.begin());
    return answer;
  }
  FilterSettings FetchFilters() override {
    events.push_back("filters " + filters.mustContain.fragment + "/" + filters.mustNotContain.fragment);
    return filters;
  }
  void ShowStatus(const std::string& text) override {
    events.push_back("status " + text);
    if (text.find(" wird gefiltert") != std::string::npos) ++filesShown;
  }
  bool Take(std::string_view address) override {
    events.push_back("address " + std::string(address));
    return onTake ? onTake(std::string(address)) : true;
  }
  void ShowStopMessage(const std::string& text) override { events.push_back("refused " + text); }
  void ReportWalkProblem(const WalkProblem& problem) override {
    events.push_back("problem " + std::to_string(static_cast<int>(problem.kind)) + " " + problem.path + " " +
                     std::to_string(problem.errorNumber));
  }
  bool StopRequested() override { return stopRequested && stopRequested(); }
  void FolderCollected(const std::vector<std::string>& files) override {
    events.push_back("folder of " + std::to_string(files.size()) + " files");
  }
  void ShowProgress(const ScanProgress& value) override { progress.push_back(value); }
};

// Reads the real files, may be called on several threads at once, and fails for chosen
// paths a chosen number of times. Remembers the order of the calls.
class FaultyReader {
 public:
  void FailTimes(const std::string& path, int times, int errorNumber) {
    const std::lock_guard lock(mutex_);
    failures_[path] = {times, errorNumber};
  }
  std::string Read(const std::string& path, int& errorNumber);
  std::vector<std::string> Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  // Called with the path before each read, outside the lock.
  std::function<void(const std::string& path)> beforeRead;

 private:
  struct Failure {
    int times = 0;
    int errorNumber = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Failure> failures_;
  std::vector<std::string> calls_;
};

inline std::string FaultyReader::Read(const std::string& path, int& errorNumber) {
  if (beforeRead) beforeRead(path);
  {
    const std::lock_guard lock(mutex_);
    calls_.push_back(path);
    const auto failing = failures_.find(path);
    if (failing != failures_.end() && failing->second.times > 0) {
      --failing->second.times;
      errorNumber = failing->second.errorNumber;
      return {};
    }
  }
  return ReadWholeFile(path, errorNumber);
}

}  // namespace quorvex::testing
