// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command takes an intake in: new addresses go into the list (and, while streaming, are
// written at once), messages go to standard error, and a read failure is answered "skip".
// Where each address was found is kept only when the lines are to say it.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/diagnostics.h"
#include "cli/interrupt_watch.h"
#include "cli/output_stream.h"
#include "cli/progress_line.h"
#include "extraction/address_list.h"
#include "extraction/intake_host.h"

namespace quorvex::cli {

// Rows of the list as output lines in the form asked for. What follows the address (the
// escaped path and member chain) is made once per source: a file's rows come one after
// another, and escaping the path again for each row cost a twentieth of a whole run.
class OutputLines {
 public:
  explicit OutputLines(ScanOptions::Lines lines) : lines_(lines) {}
  std::string Line(const AddressList& list, std::size_t position);

 private:
  ScanOptions::Lines lines_;
  std::string path_;
  std::string member_;
  std::string tail_;
  bool tailMade_ = false;
};

class CommandHost final : public IntakeHost {
 public:
  // stream: where each new address is written as soon as it is found; null to only collect.
  // progress: where the progress is shown; null for none. progressSharesOutput: the stream
  // goes to the same terminal as the progress line.
  CommandHost(AddressList& found, ScanOptions::Lines lines, OutputStream* stream, Diagnostics& diagnostics,
              ProgressLine* progress, bool progressSharesOutput = false)
      : found_(found),
        lines_(lines),
        stream_(stream),
        diagnostics_(diagnostics),
        progress_(progress),
        progressSharesOutput_(progressSharesOutput) {}

  bool Take(const IntakeEvent& event) override;
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override;
  void ShowProgress(const ScanProgress& progress) override;
  // Once the output has failed there is no one left to scan for; and a signal ends the scan
  // when the host is told to stop on it (an intake on the calling thread).
  bool StopRequested() override {
    return (stream_ != nullptr && stream_->Failed()) || (interrupts_ != nullptr && interrupts_->Signal() != 0);
  }
  void StopOnSignal(const InterruptWatch* interrupts) { interrupts_ = interrupts; }
  // Addresses that passed the filters, the repeated ones included.
  std::uint64_t AddressesFound() const noexcept { return addressesFound_; }

 private:
  // The new rows, in the order they were found; false once the output has failed.
  bool WriteNewRows(std::size_t count);
  void ClearProgress();

  AddressList& found_;
  const ScanOptions::Lines lines_;
  OutputLines lineMaker_{lines_};
  OutputStream* stream_;
  Diagnostics& diagnostics_;
  ProgressLine* progress_;
  bool progressSharesOutput_;
  const InterruptWatch* interrupts_ = nullptr;
  std::uint64_t addressesFound_ = 0;
};

}  // namespace quorvex::cli
