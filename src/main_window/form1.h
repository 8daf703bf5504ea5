// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// `Form1`, the main window: the address list with its commands, the two filters, the export
// option, the information, help and end buttons, two pictures and the status line.
//
// Long work never runs on the UI thread: a drop is taken in by a worker (DropIntake), and the
// window only applies what the worker reports. Deleting marked rows and saving run in one go,
// so no other command can change the list in their middle. Drops that arrive while an intake
// or a save runs wait their turn and are taken in order.
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "main_window/drop_intake.h"
#include "main_window/drop_summary.h"
#include "main_window/dropped_data.h"
#include "main_window/form1_controls.h"
#include "main_window/tracked_dialogs.h"
#include "main_window/window_services.h"

namespace quorvex {

class AddressListModel;
class IntakeProgressDisplay;
class Clock;

struct WindowServices {
  Dialogs& dialogs;
  WindowHooks& hooks;
  const Clock& clock;
  const FileOpener* files = nullptr;  // null: the real files
};

class Form1 final : public QWidget, private IntakeReceiver {
  Q_OBJECT

 public:
  explicit Form1(WindowServices services, QWidget* parent = nullptr);
  ~Form1() override;

  // The command of Btn with this index; any other index does nothing.
  void RunCommand(int index);
  // What a drop released over the list leads to; taken once no other work runs.
  void HandleDrop(DroppedData drop);
  void UpdateCommandStates();
  // Closes the window (its closing step saves the placement) and ends the program; running
  // work is stopped first.
  void EndProgram();
  // "Suche abbrechen": the running drop ends at its next file, keeping what it found, and the
  // drops waiting behind it are dropped.
  void StopSearch();
  // "Dateien hinzufügen ..." and "Ordner hinzufügen ...": the dialog's choice is taken in as a
  // drop of those paths.
  void AddThroughDialog(Dialogs::OpenKind kind);
  // "Sperrliste laden ...": the file chosen replaces the block list and is remembered; one that
  // cannot be used is refused with a message, and the list in use stays.
  void LoadBlockListThroughDialog();
  // "Sperrliste entfernen": no block list from the next drop on, and none remembered.
  void RemoveBlockList();
  // "Adressen kopieren": every marked address, one per line, top to bottom.
  void CopyMarkedAddresses();
  // Next arrangement of the list: 0, 1, 2, 0, ...
  void NextArrangement();

  bool FilteringBusy() const noexcept { return filteringBusy_; }
  bool SavingBusy() const noexcept { return savingBusy_; }
  std::int32_t ScannedFileCount() const noexcept;
  const AddressListModel& ListModel() const noexcept { return *model_; }
  const Form1Controls& Controls() const noexcept { return controls_; }

 signals:
  // A drop has been dealt with: after its "Fertig.".
  void dropHandled();
  // The closing step has run; the application should end now.
  void programEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // IntakeReceiver
  void TakeAddresses(const AddressBatch& addresses, std::string_view path) override;
  void ShowTakenAddresses() override;
  void ShowIntakeStatus(const std::string& text) override;
  void TakeNotice(const std::string& text) override;
  void TakeSkipped(const IntakeEvent& event) override;
  bool MayAskNow() override;
  void ShowRefusedPath(const std::string& text) override;
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  void IntakeFinished(IntakeOutcome outcome, const std::string& failure) override;

  void ConnectControls();
  void ClearList();
  void DeleteMarkedEntries();
  // The Delete key: as "Markierte Namen löschen", but only when a row is marked.
  void DeleteMarkedByKey();
  void SaveAddressList();
  void EndCommand();
  // True when nothing runs, or the user confirmed the end warning.
  bool MayEndNow();
  void SwitchFilter(int index);
  // The user's switch: applied and remembered.
  void SwitchDeepSearch(bool on);
  // From the next drop on, in the menu and in the list's corner.
  void ApplyDeepSearch(bool on);
  // The same for today's address rules (off: the classic ones).
  void SwitchTodayRules(bool on);
  void ApplyTodayRules(bool on);
  void PublishFilters();
  // The block list remembered from the last run; a file that is gone is forgotten.
  void RestoreBlockList();
  void UseBlockList(std::shared_ptr<const BlockList> list);
  // Panel 2, and panel 1 with the number of rows.
  void ShowStatus(std::string_view text);
  void ShowEntryCount(std::size_t rows);
  void ScheduleNextDrop();
  void TakeNextDrop();
  void EndDrop();
  void ShowDoneStatus();
  void ClosingStep();
  bool ListCommandsAllowed() const noexcept { return !filteringBusy_ && !savingBusy_; }

  WindowHooks& hooks_;
  const Clock& clock_;
  TrackedDialogs dialogs_;
  AddressListModel* model_ = nullptr;
  Form1Controls controls_;
  std::unique_ptr<DropIntake> intake_;
  std::shared_ptr<const BlockList> blockList_;  // null: none
  IntakeProgressDisplay* progress_ = nullptr;  // owned by the status line
  std::deque<DroppedData> pendingDrops_;
  // What the running drop passed over, for its end.
  DropSummary summary_;
  bool filteringBusy_ = false;
  bool savingBusy_ = false;
  bool nextDropQueued_ = false;
  bool closed_ = false;
  bool stopAsked_ = false;  // the running drop was stopped by the user
  bool freeAreaPressed_ = false;
};

}  // namespace quorvex
