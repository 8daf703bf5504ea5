// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/decode_context.h"

namespace quorvex::deep {

void DecodeContext::BeginText() {
  sink_.BeginText(chain_);
  textOpen_ = true;
}

bool DecodeContext::Write(std::string_view text) {
  if (stopped_) return false;
  if (text.empty()) return true;
  const std::uint64_t room = limits_.decodedBytesPerFile - decodedBytes_;
  if (text.size() > room) {
    decodedBytes_ = limits_.decodedBytesPerFile;
    if (room > 0 && !sink_.Text(text.substr(0, room))) {
      stopped_ = true;
      return false;
    }
    Report(NoticeKind::DecodedBytesLimit);
    stopped_ = true;
    return false;
  }
  decodedBytes_ += text.size();
  if (!sink_.Text(text)) stopped_ = true;
  return !stopped_;
}

void DecodeContext::EndText() {
  sink_.EndText();
  textOpen_ = false;
  for (const Notice& notice : waiting_) sink_.Report(notice);
  waiting_.clear();
}

void DecodeContext::Report(NoticeKind kind, std::string_view extra) {
  Notice notice{kind, chain_, {}};
  if (!extra.empty()) notice.chain.emplace_back(extra);
  Deliver(notice);
}

void DecodeContext::Deliver(const Notice& notice) {
  if (textOpen_) {
    waiting_.push_back(notice);
  } else {
    sink_.Report(notice);
  }
}

void DecodeContext::ReadFailed(int errorNumber) {
  readError_ = errorNumber;
  stopped_ = true;
}

}  // namespace quorvex::deep
