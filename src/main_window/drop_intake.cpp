// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/drop_intake.h"

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <exception>
#include <new>

namespace quorvex {

namespace {

// How long one turn of taking messages may hold the UI thread before other events get theirs.
constexpr std::chrono::milliseconds kDrainSlice{4};
// The worker sends what each file found on its own; the list takes the addresses of many files
// at once, which costs it and the view far less than one insertion per file. Arrived addresses
// are shown after a short while at the latest, so the list still grows visibly. Not more at
// once than takes a few milliseconds: the model already spares the view from laying out again
// after every batch.
constexpr std::size_t kAddressesPerInsertion = 4 * 1024;
constexpr std::chrono::milliseconds kShowAddressesAfter{40};
// Addresses the worker found but has not handed on yet (it waits for the next file) are
// fetched when they are this old.
constexpr std::chrono::milliseconds kCollectAddressesAfter{30};

// Files are read and scanned ahead on every processor; only the handing on of what they hold
// stays in order on the worker.
IntakeSettings SettingsFor(const FileReader& reader) {
  IntakeSettings settings;
  settings.jobs = DefaultJobs();
  // The readers take every processor; the user-interface thread must still get its turn
  // at once when the user does something.
  settings.workerNiceness = 5;
  if (reader) {
    settings.reading.source = FileReading::Source::Reader;
    settings.reading.reader = reader;
  } else {
    settings.reading.source = FileReading::Source::Files;
  }
  return settings;
}

}  // namespace

DropIntake::DropIntake(IntakeReceiver& receiver, FileReader reader, QObject* parent)
    : QObject(parent),
      receiver_(receiver),
      intake_(SettingsFor(reader)),
      channel_([this] { QMetaObject::invokeMethod(this, &DropIntake::Drain, Qt::QueuedConnection); }) {
  showAddressesTimer_.setSingleShot(true);
  showAddressesTimer_.setInterval(kShowAddressesAfter);
  connect(&showAddressesTimer_, &QTimer::timeout, this, [this] {
    if (!draining_) ApplyPendingAddresses();
  });
  collectAddressesTimer_.setInterval(kCollectAddressesAfter / 2);
  connect(&collectAddressesTimer_, &QTimer::timeout, this,
          [this] { channel_.HandOnOlderThan(kCollectAddressesAfter); });
}

DropIntake::~DropIntake() { StopAndJoin(); }

void DropIntake::Start(std::vector<std::string> paths) {
  if (running_) StopAndJoin();
  channel_.Reopen();
  inbox_.clear();
  pendingAddresses_.Clear();
  pendingStatus_.reset();
  running_ = true;
  collectAddressesTimer_.start();
  worker_ = std::thread([this, paths = std::move(paths)] {
    WorkerHost host(channel_, filters_);
    IntakeOutcome outcome = IntakeOutcome::Stopped;
    std::string failure;
    try {
      outcome = intake_.TakeIn(paths, host);
    } catch (const std::bad_alloc&) {
      failure = "Nicht genügend Arbeitsspeicher.";
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unbekannter Fehler";
    }
    host.Finish(outcome, std::move(failure));
  });
}

void DropIntake::StopAndJoin() {
  channel_.Stop();
  if (worker_.joinable()) worker_.join();
  running_ = false;
  collectAddressesTimer_.stop();
  inbox_.clear();
  pendingAddresses_.Clear();
  pendingStatus_.reset();
  channel_.TakeAll();
}

void DropIntake::ResumeQuestions() {
  if (running_) ContinueSoon();
}

void DropIntake::ContinueSoon() {
  if (continuationQueued_) return;
  continuationQueued_ = true;
  // A zero timer rather than a posted call: input and timers get their turn in between.
  QTimer::singleShot(0, this, [this] {
    continuationQueued_ = false;
    Drain();
  });
}

void DropIntake::Drain() {
  // A modal box opened while handling a message runs its own event loop; the messages behind
  // it wait for this turn to go on.
  if (draining_ || !running_) return;
  draining_ = true;
  const auto sliceEnd = std::chrono::steady_clock::now() + kDrainSlice;
  bool goOn = true;
  while (goOn) {
    if (inbox_.empty()) inbox_ = channel_.TakeAll();
    if (inbox_.empty()) break;
    goOn = Handle(inbox_.front());
    if (!running_) break;  // the program ended while the message was handled
    if (goOn) inbox_.pop_front();
    if (goOn && std::chrono::steady_clock::now() >= sliceEnd) {
      ContinueSoon();
      break;
    }
  }
  if (running_) ShowPendingStatus();
  draining_ = false;
}

bool DropIntake::Handle(IntakeMessage& message) {
  switch (message.kind) {
    case IntakeMessage::Kind::Addresses:
      pendingAddresses_.Append(std::move(message.addresses));
      if (pendingAddresses_.Size() >= kAddressesPerInsertion) {
        ApplyPendingAddresses();
      } else if (!showAddressesTimer_.isActive()) {
        showAddressesTimer_.start();
      }
      return true;
    case IntakeMessage::Kind::Status:
      // Only the last of several status texts in a row is worth drawing.
      pendingStatus_ = std::move(message.text);
      return true;
    case IntakeMessage::Kind::StopMessage:
      ShowPending();
      if (!receiver_.MayAskNow()) return false;
      receiver_.ShowRefusedPath(message.text);
      if (running_) channel_.Answer(ReadFailureAnswer::Skip);
      return true;
    case IntakeMessage::Kind::ReadFailure: {
      ShowPending();
      if (!receiver_.MayAskNow()) return false;
      const ReadFailureAnswer answer = receiver_.AskReadFailure(message.path, message.text);
      if (!running_) return false;
      channel_.Answer(answer);
      if (answer == ReadFailureAnswer::Cancel) {
        receiver_.EndAfterCancel();
        return false;
      }
      return true;
    }
    case IntakeMessage::Kind::Finished: {
      ShowPending();
      if (worker_.joinable()) worker_.join();
      running_ = false;
      collectAddressesTimer_.stop();
      const IntakeOutcome outcome = message.outcome;
      const std::string failure = std::move(message.text);
      inbox_.clear();
      receiver_.IntakeFinished(outcome, failure);
      return false;
    }
  }
  return true;
}

void DropIntake::ShowPending() {
  ApplyPendingAddresses();
  ShowPendingStatus();
}

void DropIntake::ApplyPendingAddresses() {
  showAddressesTimer_.stop();
  if (pendingAddresses_.Empty()) return;
  const std::span<const std::string> addresses = pendingAddresses_.Unpack(unpacked_);
  pendingAddresses_.Clear();
  receiver_.TakeAddresses(addresses);
}

void DropIntake::ShowPendingStatus() {
  if (!pendingStatus_) return;
  const std::string text = std::move(*pendingStatus_);
  pendingStatus_.reset();
  receiver_.ShowIntakeStatus(text);
}

}  // namespace quorvex
