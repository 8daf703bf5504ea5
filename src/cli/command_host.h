// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command takes an intake in: new addresses go into the list (and, while streaming, are
// written at once), messages go to standard error, and a read failure is answered "skip".
// Where each address was found is kept only when the format writes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/diagnostics.h"
#include "cli/interrupt_watch.h"
#include "cli/output_stream.h"
#include "cli/progress_line.h"
#include "extraction/address_list.h"
#include "extraction/block_list.h"
#include "extraction/intake_host.h"
#include "extraction/list_writer.h"

namespace quorvex::cli {

class CommandHost final : public IntakeHost {
 public:
  // stream: where each new address is written as soon as it is found; null to only collect.
  // progress: where the progress is shown; null for none. progressSharesOutput: the stream
  // goes to the same terminal as the progress line.
  // format: what the stream gets, and whether sources and names are kept.
  CommandHost(AddressList& found, ListFormat format, OutputStream* stream, Diagnostics& diagnostics,
              ProgressLine* progress, bool progressSharesOutput = false)
      : found_(found),
        format_(FormatOf(format)),
        sink_(format_.make(Destination::Stream)),
        stream_(stream),
        diagnostics_(diagnostics),
        progress_(progress),
        progressSharesOutput_(progressSharesOutput) {}

  // What the stream's format writes before the first row and after the last (a CSV header).
  bool BeginStream();
  bool EndStream();

  bool Take(const IntakeEvent& event) override;
  ReadFailureAnswer AskReadFailure(const ReadFailure& failure) override;
  void ShowProgress(const ScanProgress& progress) override;
  // Once the output has failed there is no one left to scan for; and a signal ends the scan
  // when the host is told to stop on it (an intake on the calling thread).
  bool KeepGoing() override {
    return (stream_ == nullptr || !stream_->Failed()) && (interrupts_ == nullptr || interrupts_->Signal() == 0);
  }
  void StopOnSignal(const InterruptWatch* interrupts) { interrupts_ = interrupts; }
  // Addresses that passed the filters, the repeated ones included.
  std::uint64_t AddressesFound() const noexcept { return addressesFound_; }
  // Distinct addresses the block list kept out: the list's own (AddressList::BlockWith), or
  // those an intake's filters kept out before they came here.
  std::uint64_t AddressesBlocked() const noexcept { return found_.BlockedCount() + blocked_.Count(); }

 private:
  // The new rows, in the order they were found; false once the output has failed.
  bool WriteNewRows(std::size_t count);
  void ClearProgress();

  AddressList& found_;
  const FormatInfo& format_;
  std::unique_ptr<ListSink> sink_;
  std::string written_;  // one row's bytes, its room kept
  OutputStream* stream_;
  Diagnostics& diagnostics_;
  ProgressLine* progress_;
  bool progressSharesOutput_;
  const InterruptWatch* interrupts_ = nullptr;
  std::uint64_t addressesFound_ = 0;
  BlockedTally blocked_;
};

}  // namespace quorvex::cli
