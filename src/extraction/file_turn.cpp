// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/file_turn.h"

#include "util/counters.h"

namespace quorvex {

FileTurn::Result FileTurn::Take(IntakeHost& host, const std::string& path, FileFindings& piece) {
  progress_.bytesDone.fetch_add(piece.bytes, std::memory_order_relaxed);
  Result result = Result::GoOn;
  if (piece.hasAtSign && !begun_) {
    begun_ = true;
    filters_ = settings_.filters ? settings_.filters() : FilterSettings{};
    // Never wraps: past 2147483647 files Increment throws std::overflow_error.
    Increment(count_);
    if (settings_.fileStatus) {
      const std::string status = FilteringStatusText(path, count_);
      IntakeEvent event{IntakeEvent::Kind::Status};
      event.text = status;
      if (!host.Take(event)) result = Result::Stopped;
    }
  }
  if (result == Result::GoOn && begun_) {
    if (filters_.mustContain.Active() || filters_.mustNotContain.Active()) {
      piece.addresses.KeepIf([this](std::string_view address) { return filters_.Passes(address); });
    }
    if (!piece.addresses.Empty()) {
      IntakeEvent event{IntakeEvent::Kind::Found};
      event.path = path;
      event.addresses = &piece.addresses;
      if (!host.Take(event)) result = Result::Stopped;
    }
  }
  for (const std::string& notice : piece.notices) {
    if (result != Result::GoOn) break;
    IntakeEvent event{IntakeEvent::Kind::Notice};
    event.path = path;
    event.text = notice;
    if (!host.Take(event)) result = Result::Stopped;
  }
  if (piece.last) {
    begun_ = false;
    if (piece.end == FileFindings::End::Cancelled) return Result::Cancelled;
    progress_.filesDone.fetch_add(1, std::memory_order_relaxed);
  }
  return result;
}

}  // namespace quorvex
