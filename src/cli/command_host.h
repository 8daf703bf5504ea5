// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the intake asks of its surroundings, answered for a command line: new addresses are
// kept (and, while streaming, written at once), messages go to standard error, and a read
// failure is answered "skip".
#include <string>
#include <vector>

#include "cli/address_set.h"
#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/progress_line.h"
#include "extraction/intake.h"

namespace quorvex::cli {

class CommandHost final : public IntakeHost {
 public:
  // stream: where each new address is written as soon as it is found; null to only collect.
  // progress: where the progress is shown; null for none. progressSharesOutput: the stream
  // goes to the same terminal as the progress line.
  CommandHost(AddressSet& found, FilterSettings filters, OutputStream* stream, Diagnostics& diagnostics,
              ProgressLine* progress, bool progressSharesOutput = false)
      : found_(found),
        filters_(std::move(filters)),
        stream_(stream),
        diagnostics_(diagnostics),
        progress_(progress),
        progressSharesOutput_(progressSharesOutput) {}

  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  ReadFailureAnswer AskReadFailureWithReason(const std::string& path, const std::string& message,
                                             int errorNumber) override;
  FilterSettings FetchFilters() override { return filters_; }
  void ShowStatus(const std::string&) override {}
  bool ShowsStatus() const override { return false; }
  bool Take(std::string_view address) override;
  void ShowStopMessage(const std::string& text) override;
  void ReportWalkProblem(const WalkProblem& problem) override;
  // Once the output has failed there is no one left to scan for.
  bool StopRequested() override { return stream_ != nullptr && stream_->Failed(); }
  void ShowProgress(const ScanProgress& progress) override;

  // Takes in the addresses still waiting in the batch; false once the output has failed.
  // Called once the intake is over.
  bool Flush();

 private:
  void ClearProgress();

  // Addresses wait in small batches, which the set looks up faster than one by one; a
  // failed output is therefore noticed a few addresses late, which changes nothing.
  std::string batchText_;
  std::vector<std::size_t> batchEnds_;

  AddressSet& found_;
  const FilterSettings filters_;
  OutputStream* stream_;
  Diagnostics& diagnostics_;
  ProgressLine* progress_;
  bool progressSharesOutput_;
};

}  // namespace quorvex::cli
