// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/drop_intake.h"

#include <QMetaObject>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <exception>
#include <new>

#include "util/file_io.h"

namespace quorvex {

namespace {

// How long one slice of taking in may hold the UI thread before other events get theirs.
constexpr std::chrono::milliseconds kDrainSlice{4};
// How often the list, its count and the status line are brought up to date while taking in.
// Drawn after every slice, they cost the UI thread more than the slices themselves (a new
// status text is laid out and painted each time), and no one reads them faster than this.
constexpr std::chrono::milliseconds kShowEvery{40};

// Files are read and scanned on every processor; the readers take every processor, so the
// user-interface thread must still get its turn at once when the user does something.
IntakeSettings SettingsFor(const FileOpener* files, const FilterSettings& filters) {
  IntakeSettings settings;
  settings.jobs = DefaultJobs();
  settings.readersWhileWaiting = kReadersWhileWaiting;
  settings.readerNiceness = 5;
  // The user-interface thread takes the findings in at its own pace, far below the readers'
  // on a list of many addresses: what they find further ahead only waits in memory, some
  // tens of megabytes at a million rows.
  settings.maxBytesInFlight = 8 * 1024 * 1024;
  settings.reading.opener = files;
  // With deep search off, the end of a drop says what it would have added.
  settings.reading.notePacked = true;
  // The list can be saved with names (as vCard, as CSV with names) at any time.
  settings.reading.names = true;
  settings.turn.filters = [&filters] { return filters; };
  return settings;
}

}  // namespace

DropIntake::DropIntake(IntakeReceiver& receiver, const FileOpener* files, QObject* parent)
    : QObject(parent), receiver_(receiver), intake_(SettingsFor(files, filters_)) {
  // The slices run from a timer, never from posted calls: the event loop hands timers their
  // turn only once no posted event waits, so slices that posted their successors one after
  // the other kept every timer of the window (the list's layout, the progress, the count)
  // waiting for as long as the intake had work, hundreds of milliseconds on a big drop.
  drainTimer_.setSingleShot(true);
  drainTimer_.setInterval(0);
  connect(&drainTimer_, &QTimer::timeout, this, &DropIntake::Drain);
  showTimer_.setSingleShot(true);
  showTimer_.setInterval(kShowEvery);
  // While a box is open the list stays as it is, as the slices do; the next slice shows it.
  connect(&showTimer_, &QTimer::timeout, this, [this] {
    if (running_ && !draining_ && receiver_.MayAskNow()) ShowPending();
  });
}

DropIntake::~DropIntake() { StopAndJoin(); }

void DropIntake::Start(std::vector<std::string> paths) {
  StopAndJoin();
  pendingStatus_.reset();
  running_ = true;
  stopRequested_ = false;
  // Called on the intake's threads: only posts, and the posted call only starts the slice
  // timer. A call still queued when this object is gone is dropped by Qt.
  intake_.Start(std::move(paths),
                [this] { QMetaObject::invokeMethod(this, &DropIntake::ContinueSoon, Qt::QueuedConnection); });
  ContinueSoon();
}

void DropIntake::StopAndJoin() {
  running_ = false;
  pendingStatus_.reset();
  showTimer_.stop();
  drainTimer_.stop();
  intake_.Stop();
}

void DropIntake::RequestStop() {
  if (!running_) return;
  stopRequested_ = true;
  ContinueSoon();
}

void DropIntake::ResumeQuestions() {
  if (running_) ContinueSoon();
}

void DropIntake::ContinueSoon() {
  if (running_ && !drainTimer_.isActive()) drainTimer_.start();
}

void DropIntake::Drain() {
  // A modal box opened while taking in runs its own event loop; the intake waits for it.
  if (draining_ || !running_ || !receiver_.MayAskNow()) return;
  draining_ = true;
  const auto sliceEnd = std::chrono::steady_clock::now() + kDrainSlice;
  std::optional<IntakeOutcome> outcome;
  std::string failure;
  try {
    outcome = intake_.Drain(*this, sliceEnd);
  } catch (const std::bad_alloc&) {
    failure = DescribeErrorNumber(ENOMEM);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  draining_ = false;
  if (!running_) return;  // the program ended while a box was open
  // Between two files the intake asks KeepGoing itself; a stop asked for while nothing
  // is ready (a slow file, a long walk) must not wait for the next file to arrive.
  if (!failure.empty() || (stopRequested_ && !outcome)) {
    intake_.Stop();
    outcome = IntakeOutcome::Stopped;
  }
  ShowPending(outcome ? Show::Now : Show::WhenDue);
  if (outcome) {
    running_ = false;
    receiver_.IntakeFinished(*outcome, failure);
    return;
  }
  // A slice that ran out of time leaves what it had taken for the next one; nothing else
  // would wake it.
  if (std::chrono::steady_clock::now() >= sliceEnd) ContinueSoon();
}

bool DropIntake::Take(const IntakeEvent& event) {
  std::visit(Overloaded{
                 [this](const FoundEvent& found) { receiver_.TakeAddresses(found.addresses, found.path); },
                 [this](const NoticeEvent& notice) {
                   receiver_.TakeNotice(std::string(notice.text));
                   pendingStatus_ = std::string(notice.text);
                 },
                 // Only the last of several texts in a slice is worth drawing.
                 [this](const StatusEvent& status) { pendingStatus_ = std::string(status.text); },
                 [this](const RefusedEvent& refused) {
                   ShowPending();
                   receiver_.ShowRefusedPath(std::string(refused.text));
                 },
                 // What the end of the drop counts.
                 [this, &event](const WalkProblemEvent&) { receiver_.TakeSkipped(event); },
                 [this, &event](const WalkedEvent&) { receiver_.TakeSkipped(event); },
                 [this, &event](const PackedEvent&) { receiver_.TakeSkipped(event); },
                 [this, &event](const BlockedEvent&) { receiver_.TakeSkipped(event); },
             },
             event);
  return running_;
}

ReadFailureAnswer DropIntake::AskReadFailure(const ReadFailure& failure) {
  ShowPending();
  const ReadFailureAnswer answer = receiver_.AskReadFailure(failure.path, ReadFailureMessage(failure.path));
  // The program ended while the box was open: nothing more of this file.
  return running_ ? answer : ReadFailureAnswer::Skip;
}

void DropIntake::ShowPending(Show when) {
  const auto now = std::chrono::steady_clock::now();
  if (when == Show::WhenDue && now - lastShown_ < kShowEvery) {
    if (!showTimer_.isActive()) showTimer_.start();
    return;
  }
  showTimer_.stop();
  lastShown_ = now;
  receiver_.ShowTakenAddresses();
  if (!pendingStatus_) return;
  const std::string text = std::move(*pendingStatus_);
  pendingStatus_.reset();
  receiver_.ShowIntakeStatus(text);
}

}  // namespace quorvex
