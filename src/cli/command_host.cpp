// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/command_host.h"

#include "cli/cli_texts.h"
#include "cli/source_lines.h"
#include "util/file_io.h"
#include "util/message_text.h"

namespace quorvex::cli {

bool CommandHost::Take(const IntakeEvent& event) {
  switch (event.kind) {
    case IntakeEvent::Kind::Found:
      addressesFound_ += event.addresses->Size();
      return WriteNewRows(
          found_.AddAddresses(*event.addresses, lines_ == ScanOptions::Lines::Addresses ? "" : event.path));
    case IntakeEvent::Kind::Refused:
      ClearProgress();
      diagnostics_.StopMessage(std::string(event.text));
      return true;
    case IntakeEvent::Kind::WalkProblem:
      ClearProgress();
      diagnostics_.WalkProblem(*event.problem);
      return true;
    case IntakeEvent::Kind::Notice:
      ClearProgress();
      diagnostics_.Warning(event.text);
      return true;
    case IntakeEvent::Kind::Status:
    case IntakeEvent::Kind::Walked:
    case IntakeEvent::Kind::Packed:
      return true;
  }
  return true;
}

bool CommandHost::WriteNewRows(std::size_t count) {
  if (stream_ == nullptr || count == 0) return !StopRequested();
  // On a terminal that also shows the progress line, an address would be written onto it.
  if (progressSharesOutput_) ClearProgress();
  // While the list is unsorted, the new rows are its top rows, the newest on top.
  for (std::size_t position = count; position-- > 0;) {
    const bool written = lines_ == ScanOptions::Lines::Addresses ? stream_->WriteLine(found_.RowText(position))
                                                                 : stream_->WriteLine(lineMaker_.Line(found_, position));
    if (!written) return false;
  }
  return true;
}

std::string OutputLines::Line(const AddressList& list, std::size_t position) {
  const std::string_view address = list.RowText(position);
  if (lines_ == ScanOptions::Lines::Addresses) return std::string(address);
  const std::string_view path = list.RowPath(position);
  const std::string_view member = list.RowMember(position);
  const bool json = lines_ == ScanOptions::Lines::Json;
  if (!tailMade_ || path != path_ || member != member_) {
    path_.assign(path);
    member_.assign(member);
    tail_ = json ? JsonTail(path, member) : SourceTail(path, member);
    tailMade_ = true;
  }
  return (json ? JsonHead(address) : std::string(address)) + tail_;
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
