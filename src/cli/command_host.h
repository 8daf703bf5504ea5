#pragma once
// What the intake asks of its surroundings, answered for a command line: new addresses are
// kept (and, while streaming, written at once), messages go to standard error, and a read
// failure is answered "skip".
#include <string>
#include <vector>

#include "cli/address_set.h"
#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/read_ahead.h"
#include "extraction/intake.h"

namespace quorvex::cli {

class CommandHost final : public IntakeHost {
 public:
  // stream: where each new address is written as soon as it is found; null to only collect.
  CommandHost(AddressSet& found, FilterSettings filters, OutputStream* stream, ReadAhead& readAhead,
              Diagnostics& diagnostics)
      : found_(found), filters_(std::move(filters)), stream_(stream), readAhead_(readAhead), diagnostics_(diagnostics) {}

  std::string ReadFile(const std::string& path, int& errorNumber) override;
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  FilterSettings FetchFilters() override { return filters_; }
  void ShowStatus(const std::string&) override {}
  bool Take(std::string_view address) override;
  void ShowStopMessage(const std::string& text) override { diagnostics_.Problem(text); }
  void ReportWalkProblem(const WalkProblem& problem) override { diagnostics_.WalkProblem(problem); }
  // Once the output has failed there is no one left to scan for.
  bool StopRequested() override { return stream_ != nullptr && stream_->Failed(); }
  void FolderCollected(const std::vector<std::string>& files) override { readAhead_.FolderCollected(files); }

 private:
  AddressSet& found_;
  const FilterSettings filters_;
  OutputStream* stream_;
  ReadAhead& readAhead_;
  Diagnostics& diagnostics_;
  int lastReadError_ = 0;
};

}  // namespace quorvex::cli
