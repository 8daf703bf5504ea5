// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/command_host.h"

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"

namespace quorvex::cli {

bool CommandHost::Take(const IntakeEvent& event) {
  return std::visit(Overloaded{
                        [this](const FoundEvent& found) {
                          const std::uint64_t blockedBefore = found_.BlockedFinds();
                          const std::size_t added =
                              found_.AddAddresses(found.addresses, format_.needsSources ? found.path : "");
                          addressesFound_ += found.addresses.Size() - (found_.BlockedFinds() - blockedBefore);
                          return WriteNewRows(added);
                        },
                        [this](const RefusedEvent& refused) {
                          ClearProgress();
                          diagnostics_.StopMessage(std::string(refused.text));
                          return true;
                        },
                        [this](const WalkProblemEvent& problem) {
                          ClearProgress();
                          diagnostics_.WalkProblem(problem.problem);
                          return true;
                        },
                        [this](const NoticeEvent& notice) {
                          ClearProgress();
                          diagnostics_.Warning(notice.text);
                          return true;
                        },
                        [](const StatusEvent&) { return true; },
                        [](const WalkedEvent&) { return true; },
                        [](const PackedEvent&) { return true; },
                        [this](const BlockedEvent& blocked) {
                          blocked_.Note(blocked.addresses);
                          return true;
                        },
                    },
                    event);
}

bool CommandHost::BeginStream() {
  if (stream_ == nullptr) return true;
  written_.clear();
  sink_->Begin(written_);
  return written_.empty() || stream_->Write(written_);
}

bool CommandHost::EndStream() {
  if (stream_ == nullptr) return true;
  written_.clear();
  sink_->End(written_);
  return written_.empty() || stream_->Write(written_);
}

bool CommandHost::WriteNewRows(std::size_t count) {
  if (stream_ == nullptr || count == 0) return KeepGoing();
  // On a terminal that also shows the progress line, an address would be written onto it.
  if (progressSharesOutput_) ClearProgress();
  // While the list is unsorted, the new rows are its top rows, the newest on top.
  for (std::size_t position = count; position-- > 0;) {
    written_.clear();
    sink_->Row(written_, RowOf(found_, position));
    if (!stream_->Write(written_)) return false;
  }
  return true;
}

ReadFailureAnswer CommandHost::AskReadFailure(const ReadFailure& failure) {
  ClearProgress();
  diagnostics_.ReadFailureSkipped(failure.path, failure.errorNumber);
  return ReadFailureAnswer::Skip;
}

void CommandHost::ShowProgress(const ScanProgress& progress) {
  if (progress_ != nullptr) progress_->Show(progress);
}

void CommandHost::ClearProgress() {
  if (progress_ != nullptr) progress_->Clear();
}

}  // namespace quorvex::cli
