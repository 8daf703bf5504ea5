#pragma once
// What the intake asks of its surroundings, answered for a command line: addresses go into
// the list (and, while streaming, straight to the output), messages go to standard error,
// and a read failure is answered "skip".
#include <string>

#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "extraction/address_list.h"
#include "extraction/intake.h"

namespace quorvex::cli {

class CommandHost final : public IntakeHost {
 public:
  // stream: where each new address is written as soon as it is found; null to only collect.
  CommandHost(AddressList& list, FilterSettings filters, OutputStream* stream, Diagnostics& diagnostics)
      : list_(list), filters_(std::move(filters)), stream_(stream), diagnostics_(diagnostics) {}

  std::string ReadFile(const std::string& path, int& errorNumber) override;
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  FilterSettings FetchFilters() override { return filters_; }
  void ShowStatus(const std::string&) override {}
  bool Take(std::string_view address) override;
  void ShowStopMessage(const std::string& text) override { diagnostics_.Problem(text); }
  void ReportWalkProblem(const WalkProblem& problem) override { diagnostics_.WalkProblem(problem); }
  // Once the output has failed there is no one left to scan for.
  bool StopRequested() override { return stream_ != nullptr && stream_->Failed(); }

 private:
  AddressList& list_;
  const FilterSettings filters_;
  OutputStream* stream_;
  Diagnostics& diagnostics_;
  int lastReadError_ = 0;
};

}  // namespace quorvex::cli
