// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The UI thread's side of taking in a drop: starts the intake, takes what it hands on in short
// slices of the event loop, answers its questions, and stops it when the program ends. One
// Intake serves the whole run, so the scanned-file count goes on across drops. The walk and
// the reading run on the intake's own threads; here only what they found is applied, a slice
// at a time, so the window never waits for a file.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/filter_settings.h"
#include "extraction/intake.h"

namespace quorvex {

// What the window does with an intake; always called on the UI thread.
class IntakeReceiver {
 public:
  virtual ~IntakeReceiver() = default;
  // A file's addresses, filtered, not yet de-duplicated.
  virtual void TakeAddresses(const AddressBatch& addresses, std::string_view path) = 0;
  // The end of a slice: what was taken may be shown now.
  virtual void ShowTakenAddresses() = 0;
  virtual void ShowIntakeStatus(const std::string& text) = 0;
  // Something deep search passed over, as a whole sentence; it is shown as a status text too.
  virtual void TakeNotice(const std::string& text) = 0;
  // What the end of the drop counts: a WalkProblemEvent, a WalkedEvent's entries passed over
  // for their names, a PackedEvent, the addresses the block list kept out (BlockedEvent).
  virtual void TakeSkipped(const IntakeEvent& event) = 0;
  // False while a modal box is open: the intake then waits until ResumeQuestions().
  virtual bool MayAskNow() = 0;
  virtual void ShowRefusedPath(const std::string& text) = 0;
  virtual ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) = 0;
  // failure: why the intake gave up, empty when it did not.
  virtual void IntakeFinished(IntakeOutcome outcome, const std::string& failure) = 0;
};

class DropIntake final : public QObject, private IntakeHost {
  Q_OBJECT

 public:
  // files: where the files are read from; null for the real ones.
  DropIntake(IntakeReceiver& receiver, const FileOpener* files, QObject* parent = nullptr);
  ~DropIntake() override;

  void Start(std::vector<std::string> paths);
  // Promptly: the intake's threads are stopped and joined; what they found is dropped.
  void StopAndJoin();
  // The user's stop: the intake ends at the next file's turn, or at once when nothing is
  // ready; what was taken stays taken, and IntakeFinished reports Stopped.
  void RequestStop();

  // The filters as the window shows them; taken at the turn of each file that holds an "@".
  void SetFilters(FilterSettings filters) { filters_ = std::move(filters); }
  // Deep search on or off, from the next Start on.
  void SetDeepSearch(bool on) noexcept { intake_.SetDeepSearch(on); }
  // The address rules, from the next Start on.
  void SetRules(AddressRules rules) noexcept { intake_.SetRules(rules); }
  void SetDeepTimeout(unsigned seconds) noexcept { intake_.SetDeepTimeout(seconds); }
  // A modal box has closed: an intake that had to wait may go on.
  void ResumeQuestions();

  const Intake& Engine() const noexcept { return intake_; }

 private:
  // IntakeHost
  bool Take(const IntakeEvent& event) override;
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override;
  bool KeepGoing() override { return !stopRequested_; }

  void Drain();
  // The next slice, from the event loop's next round of timers.
  void ContinueSoon();
  // What the slices took so far: at once before a box or at the end, otherwise at most every
  // kShowEvery (the timer shows what is left over).
  enum class Show : unsigned char { Now, WhenDue };
  void ShowPending(Show when = Show::Now);

  IntakeReceiver& receiver_;
  FilterSettings filters_;
  Intake intake_;
  std::optional<std::string> pendingStatus_;
  std::chrono::steady_clock::time_point lastShown_;
  QTimer drainTimer_;
  QTimer showTimer_;
  bool running_ = false;
  bool stopRequested_ = false;
  bool draining_ = false;
};

}  // namespace quorvex
