// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/block_source.h"

#include <cerrno>

#include "deep/decode_context.h"

namespace quorvex::deep {

ByteSourceBlocks::ByteSourceBlocks(ByteSource& source, DecodeContext& context)
    : source_(source), context_(context) {}

std::string_view ByteSourceBlocks::Next() {
  if (ended_ || context_.Stopped()) return {};
  if (!buffer_) buffer_ = NewWindowBuffer();
  int errorNumber = 0;
  const std::ptrdiff_t got = source_.Read(buffer_.get(), kWindowBytes, errorNumber);
  if (got < 0) {
    context_.ReadFailed(errorNumber != 0 ? errorNumber : EIO);
    ended_ = true;
    return {};
  }
  if (got == 0) {
    ended_ = true;
    return {};
  }
  return std::string_view(buffer_.get(), static_cast<std::size_t>(got));
}

PeekedSource::PeekedSource(BlockSource& inner) : inner_(inner) {
  std::string_view block = inner_.Next();
  if (block.size() >= kSniffBytes || block.empty()) {
    head_ = block;  // one block is enough to look at, and stays valid until it is handed out
    return;
  }
  gathered_.assign(block);
  while (gathered_.size() < kSniffBytes && !(block = inner_.Next()).empty()) gathered_.append(block);
  head_ = gathered_;
}

std::string_view PeekedSource::Next() {
  if (!headGiven_) {
    headGiven_ = true;
    if (!head_.empty()) return head_;
  }
  return inner_.Next();
}

std::optional<std::string> ReadWhole(BlockSource& source, std::uint64_t limit) {
  std::string whole;
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) {
    if (whole.size() + block.size() > limit) return std::nullopt;
    whole.append(block);
  }
  return whole;
}

}  // namespace quorvex::deep
