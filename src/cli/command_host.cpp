// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/command_host.h"

#include <array>
#include <span>

namespace quorvex::cli {

ReadFailureAnswer CommandHost::AskReadFailure(const std::string& path, const std::string& message) {
  return AskReadFailureWithReason(path, message, 0);
}

ReadFailureAnswer CommandHost::AskReadFailureWithReason(const std::string& path, const std::string& message,
                                                        int errorNumber) {
  ClearProgress();
  diagnostics_.ReadFailureSkipped(path, message, errorNumber);
  return ReadFailureAnswer::Skip;
}

bool CommandHost::Take(std::string_view address) {
  batchText_.append(address);
  batchEnds_.push_back(batchText_.size());
  if (batchEnds_.size() < AddressSet::kMostInBatch) return true;
  return Flush();
}

bool CommandHost::Flush() {
  std::array<std::string_view, AddressSet::kMostInBatch> batch;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < batchEnds_.size(); ++i) {
    batch[i] = std::string_view(batchText_).substr(begin, batchEnds_[i] - begin);
    begin = batchEnds_[i];
  }
  const std::span<const std::string_view> addresses(batch.data(), batchEnds_.size());
  const std::uint64_t isNew = found_.InsertBatch(addresses);
  bool goOn = true;
  if (stream_ != nullptr) {
    // On a terminal that also shows the progress line, an address would be written onto it.
    if (isNew != 0 && progressSharesOutput_) ClearProgress();
    for (std::size_t i = 0; i < addresses.size() && goOn; ++i) {
      if ((isNew >> i) & 1u) goOn = stream_->WriteLine(addresses[i]);
    }
  }
  batchText_.clear();
  batchEnds_.clear();
  return goOn;
}

void CommandHost::ShowStopMessage(const std::string& text) {
  ClearProgress();
  diagnostics_.StopMessage(text);
}

void CommandHost::ReportWalkProblem(const WalkProblem& problem) {
  ClearProgress();
  diagnostics_.WalkProblem(problem);
}

void CommandHost::ShowProgress(const ScanProgress& progress) {
  if (progress_ != nullptr) progress_->Show(progress);
}

void CommandHost::ClearProgress() {
  if (progress_ != nullptr) progress_->Clear();
}

}  // namespace quorvex::cli
