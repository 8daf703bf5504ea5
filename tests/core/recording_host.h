// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// An intake host that writes down everything the intake hands it, in order, as one list of
// lines, so that two intakes can be compared line for line: statuses, addresses, questions,
// messages, walk problems, walked folders and filter fetches.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "util/readable_file.h"

namespace quorvex::testing {

class RecordingHost : public IntakeHost {
 public:
  std::vector<std::string> events;
  std::vector<ScanProgress> progress;
  // Answers to read-failure questions per path, used in order; Skip once they run out.
  std::map<std::string, std::vector<ReadFailureAnswer>> answers;
  // The filters handed out; a test may change them from any of the callbacks below.
  FilterSettings filters;
  // Called after each address is recorded; false makes the host ask to stop.
  std::function<bool(const std::string& address)> onTake;
  std::function<void(const std::string& path)> onQuestion;
  std::function<bool()> keepGoing;
  // False: a host that shows no status texts.
  bool showsStatus = true;
  // Statuses of scanned files so far, readable from other threads.
  std::atomic<std::size_t> filesShown{0};

  // The settings with this host's filters, each fetch written down.
  IntakeSettings Using(IntakeSettings settings) {
    settings.turn.filters = [this] {
      events.push_back("filters " + filters.mustContain.fragment + "/" + filters.mustNotContain.fragment);
      return filters;
    };
    settings.turn.fileStatus = showsStatus;
    return settings;
  }

  bool Take(const IntakeEvent& event) override {
    switch (event.kind) {
      case IntakeEvent::Kind::Status:
        events.push_back("status " + std::string(event.text));
        if (event.text.find(" wird gefiltert") != std::string_view::npos) ++filesShown;
        return true;
      case IntakeEvent::Kind::Found:
        for (std::size_t i = 0; i < event.addresses->Size(); ++i) {
          const std::string address(event.addresses->At(i));
          events.push_back("address " + address);
          if (onTake && !onTake(address)) return false;
        }
        return true;
      case IntakeEvent::Kind::Refused:
        events.push_back("refused " + std::string(event.text));
        return true;
      case IntakeEvent::Kind::WalkProblem:
        events.push_back("problem " + std::to_string(static_cast<int>(event.problem->kind)) + " " +
                         event.problem->path + " " + std::to_string(event.problem->errorNumber));
        return true;
      case IntakeEvent::Kind::Walked:
        events.push_back("folder of " + std::to_string(event.files->size()) + " files");
        return true;
      case IntakeEvent::Kind::Notice:
        events.push_back("notice " + std::string(event.path) + " " + std::string(event.text));
        return true;
      case IntakeEvent::Kind::Packed:
        events.push_back("packed " + std::string(event.path));
        return true;
      case IntakeEvent::Kind::Blocked:
        for (std::size_t i = 0; i < event.addresses->Size(); ++i) {
          events.push_back("blocked " + std::string(event.addresses->At(i)));
        }
        return true;
    }
    return true;
  }
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override {
    events.push_back("ask " + failure.path + " | " + ReadFailureMessage(failure.path));
    if (onQuestion) onQuestion(failure.path);
    std::vector<ReadFailureAnswer>& planned = answers[failure.path];
    if (planned.empty()) return ReadFailureAnswer::Skip;
    const ReadFailureAnswer answer = planned.front();
    planned.erase(planned.begin());
    return answer;
  }
  bool KeepGoing() override { return !keepGoing || keepGoing(); }
  void ShowProgress(const ScanProgress& value) override { progress.push_back(value); }
};

// Opens the real files, may be called on several threads at once, and fails for chosen paths
// a chosen number of times. Remembers the order of the calls.
class FaultyFiles : public FileOpener {
 public:
  void FailTimes(const std::string& path, int times, int errorNumber) {
    const std::lock_guard lock(mutex_);
    failures_[path] = {times, errorNumber};
  }
  std::vector<std::string> Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  // Called with the path before each opening, outside the lock.
  std::function<void(const std::string& path)> beforeRead;

  ReadableFile Open(const std::string& path, Opening how, FolderCache& folders,
                    int& errorNumber) const override {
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
    return FileOpener::Open(path, how, folders, errorNumber);
  }

 private:
  struct Failure {
    int times = 0;
    int errorNumber = 0;
  };
  mutable std::mutex mutex_;
  mutable std::map<std::string, Failure> failures_;
  mutable std::vector<std::string> calls_;
};

}  // namespace quorvex::testing
