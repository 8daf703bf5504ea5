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
    return std::visit(
        Overloaded{
            [this](const StatusEvent& status) {
              events.push_back("status " + std::string(status.text));
              if (status.text.find(" wird gefiltert") != std::string_view::npos) ++filesShown;
              return true;
            },
            [this](const FoundEvent& found) {
              for (std::size_t i = 0; i < found.addresses.Size(); ++i) {
                const std::string address(found.addresses.At(i));
                events.push_back("address " + address);
                if (onTake && !onTake(address)) return false;
              }
              return true;
            },
            [this](const RefusedEvent& refused) {
              events.push_back("refused " + std::string(refused.text));
              return true;
            },
            [this](const WalkProblemEvent& walk) {
              events.push_back("problem " + std::to_string(static_cast<int>(walk.problem.kind)) + " " +
                               walk.problem.path + " " + std::to_string(walk.problem.errorNumber));
              return true;
            },
            [this](const WalkedEvent& walked) {
              events.push_back("folder of " + std::to_string(walked.files.size()) + " files");
              return true;
            },
            [this](const NoticeEvent& notice) {
              events.push_back("notice " + std::string(notice.path) + " " + std::string(notice.text));
              return true;
            },
            [this](const PackedEvent& packed) {
              events.push_back("packed " + std::string(packed.path));
              return true;
            },
            [this](const BlockedEvent& blocked) {
              for (std::size_t i = 0; i < blocked.addresses.Size(); ++i) {
                events.push_back("blocked " + std::string(blocked.addresses.At(i)));
              }
              return true;
            },
        },
        event);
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
