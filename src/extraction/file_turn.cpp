// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/file_turn.h"

#include <algorithm>

#include "extraction/block_list.h"
#include "util/counters.h"

namespace quorvex {

FileTurn::Result FileTurn::Take(IntakeHost& host, const std::string& path, FileFindings& piece) {
  Result result = Result::GoOn;
  if (!pieceStarted_) {
    pieceStarted_ = true;
    position_ = 0;
    progress_.bytesDone.fetch_add(piece.bytes, std::memory_order_relaxed);
    if (piece.hasAtSign && !begun_) {
      begun_ = true;
      filters_ = settings_.filters ? settings_.filters() : FilterSettings{};
      // Never wraps: past 2147483647 files Increment throws std::overflow_error.
      Increment(count_);
      if (settings_.fileStatus) {
        const std::string status = FilteringStatusText(path, count_);
        if (!host.Take(StatusEvent{status})) result = Result::Stopped;
      }
    }
    if (piece.packed && result == Result::GoOn) {
      if (!host.Take(PackedEvent{path})) result = Result::Stopped;
    }
  }

  const std::size_t size = piece.addresses.Size();
  if (result == Result::GoOn && begun_ && position_ < size) {
    const std::size_t atOnce = settings_.addressesAtOnce == 0 ? size : settings_.addressesAtOnce;
    const std::size_t end = std::min(size, position_ + atOnce);
    const bool filtering = filters_.Filtering();
    const BlockList* const blocking =
        filters_.blockList != nullptr && !filters_.blockList->Empty() ? filters_.blockList.get() : nullptr;
    const AddressBatch* handed = &piece.addresses;
    blocked_.Clear();
    if (blocking != nullptr) {
      isBlocked_.resize(end - position_);
      blocking->Check(piece.addresses, position_, end, isBlocked_.data());
    }
    // A part is copied only when it is not the whole piece or some of its addresses stay out.
    const auto staysOut = [&](std::size_t i) {
      return (filtering && !filters_.Passes(piece.addresses.At(i))) ||
             (blocking != nullptr && isBlocked_[i - position_] != 0);
    };
    std::size_t firstOut = position_;
    if (position_ == 0 && end == size) {
      while (firstOut < end && !staysOut(firstOut)) ++firstOut;
    }
    if (firstOut < end) {
      chunk_.Clear();
      chunk_.CopyMembersFrom(piece.addresses);
      for (std::size_t i = position_; i < firstOut; ++i) {
        chunk_.Append(piece.addresses.At(i), piece.addresses.MemberOf(i), piece.addresses.NameOf(i));
      }
      for (std::size_t i = firstOut; i < end; ++i) {
        const std::string_view address = piece.addresses.At(i);
        if (filtering && !filters_.Passes(address)) continue;
        if (blocking != nullptr && isBlocked_[i - position_] != 0) {
          blocked_.Append(address);
          continue;
        }
        chunk_.Append(address, piece.addresses.MemberOf(i), piece.addresses.NameOf(i));
      }
      handed = &chunk_;
    }
    position_ = end;
    if (!blocked_.Empty()) {
      if (!host.Take(BlockedEvent{path, blocked_})) result = Result::Stopped;
    }
    if (result == Result::GoOn && !handed->Empty()) {
      if (!host.Take(FoundEvent{path, *handed})) result = Result::Stopped;
    }
    if (result == Result::GoOn && position_ < size) return Result::More;
  }

  for (const std::string& notice : piece.notices) {
    if (result != Result::GoOn) break;
    if (!host.Take(NoticeEvent{path, notice})) result = Result::Stopped;
  }
  pieceStarted_ = false;
  if (piece.last) {
    begun_ = false;
    if (piece.end == FileFindings::End::Cancelled) return Result::Cancelled;
    progress_.filesDone.fetch_add(1, std::memory_order_relaxed);
  }
  return result;
}

}  // namespace quorvex
