// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The UI thread's side of taking in a drop: starts the worker, takes its messages in order and
// hands them to the window, answers its questions, and stops and joins it when the program
// ends. One Intake serves the whole run, so the scanned-file count goes on across drops.
#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "extraction/file_turn.h"
#include "extraction/intake.h"
#include "main_window/filter_snapshot.h"
#include "main_window/intake_channel.h"
#include "main_window/worker_host.h"

namespace quorvex {

// Reads a file whole; errorNumber is written only on failure. Called on several threads at
// once. Tests put a fake one here; empty means the real files.
using FileReader = WholeFileReader;

// What the window does with the intake's messages; always called on the UI thread.
class IntakeReceiver {
 public:
  virtual ~IntakeReceiver() = default;
  virtual void TakeAddresses(std::span<const std::string> addresses) = 0;
  virtual void ShowIntakeStatus(const std::string& text) = 0;
  // False while another modal box is open: the question then waits until ResumeQuestions().
  virtual bool MayAskNow() = 0;
  virtual void ShowRefusedPath(const std::string& text) = 0;
  virtual ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) = 0;
  // The read failure was answered with Cancel: the program ends.
  virtual void EndAfterCancel() = 0;
  // failure: why the worker gave up, empty when it did not.
  virtual void IntakeFinished(IntakeOutcome outcome, const std::string& failure) = 0;
};

class DropIntake final : public QObject {
  Q_OBJECT

 public:
  DropIntake(IntakeReceiver& receiver, FileReader reader, QObject* parent = nullptr);
  ~DropIntake() override;

  bool Running() const noexcept { return running_; }
  void Start(std::vector<std::string> paths);
  // Promptly: every wait of the worker is woken, then it is joined; its messages are dropped.
  void StopAndJoin();

  void SetFilters(FilterSettings filters) { filters_.Set(std::move(filters)); }
  // A modal box has closed: a question that had to wait may now be asked.
  void ResumeQuestions();

  const Intake& Engine() const noexcept { return intake_; }

 private:
  void Drain();
  // Handles one message; false when draining must pause or end here.
  bool Handle(IntakeMessage& message);
  void ShowPendingStatus();
  void ApplyPendingAddresses();
  // What the messages of one turn showed, applied together at its end.
  void ShowPending();
  void ContinueSoon();

  IntakeReceiver& receiver_;
  Intake intake_;
  FilterSnapshot filters_;
  IntakeChannel channel_;
  std::thread worker_;
  std::deque<IntakeMessage> inbox_;
  AddressBatch pendingAddresses_;
  std::vector<std::string> unpacked_;  // reused for every insertion
  QTimer showAddressesTimer_;
  QTimer collectAddressesTimer_;
  std::optional<std::string> pendingStatus_;
  bool running_ = false;
  bool draining_ = false;
  bool continuationQueued_ = false;
};

}  // namespace quorvex
