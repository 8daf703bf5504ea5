// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the intake asks of its surroundings, answered on the worker thread: everything the
// user would see goes through the channel to the UI thread, in order.
#include <string>

#include "extraction/intake.h"
#include "main_window/filter_snapshot.h"
#include "main_window/intake_channel.h"

namespace quorvex {

class WorkerHost final : public IntakeHost {
 public:
  WorkerHost(IntakeChannel& channel, const FilterSnapshot& filters);

  bool Take(std::string_view address) override;
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  FilterSettings FetchFilters() override;
  void ShowStatus(const std::string& text) override;
  void ShowStopMessage(const std::string& text) override;
  bool StopRequested() override;

  // The last message of an intake.
  void Finish(IntakeOutcome outcome, std::string failure = {});

 private:
  IntakeChannel& channel_;
  const FilterSnapshot& filters_;
};

}  // namespace quorvex
