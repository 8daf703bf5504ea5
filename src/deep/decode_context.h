// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What every decoder of one top-level file shares: the sink, the limits, the member chain of
// where decoding stands, and the reasons to stop.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deep/deep_search.h"

namespace quorvex::deep {

class DecodeContext {
 public:
  DecodeContext(TextSink& sink, const Limits& limits) : sink_(sink), limits_(limits) {}
  DecodeContext(const DecodeContext&) = delete;
  DecodeContext& operator=(const DecodeContext&) = delete;

  const Limits& limits() const noexcept { return limits_; }
  const std::vector<std::string>& chain() const noexcept { return chain_; }

  // Texts. Only leaves open them, one at a time; Write counts every byte against
  // decodedBytesPerFile and hands on no byte past it.
  void BeginText();
  bool Write(std::string_view text);
  void EndText();

  // A notice about the member or container at the current chain (plus what extra names).
  // While a text is open it waits for the text's end.
  void Report(NoticeKind kind, std::string_view extra = {});

  // The file's decoding ends: the sink asked to stop, the decoded-bytes limit was reached, or
  // reading the file failed.
  bool Stopped() const noexcept { return stopped_; }
  void ReadFailed(int errorNumber);
  int ReadError() const noexcept { return readError_; }

 private:
  friend class ChainStep;
  void Deliver(const Notice& notice);

  TextSink& sink_;
  const Limits& limits_;
  std::vector<std::string> chain_;
  std::vector<Notice> waiting_;
  std::uint64_t decodedBytes_ = 0;
  bool textOpen_ = false;
  bool stopped_ = false;
  int readError_ = 0;
};

// One member name on the chain for as long as the member is decoded.
class ChainStep {
 public:
  ChainStep(DecodeContext& context, std::string name) : context_(context) {
    context_.chain_.push_back(std::move(name));
  }
  ~ChainStep() { context_.chain_.pop_back(); }
  ChainStep(const ChainStep&) = delete;
  ChainStep& operator=(const ChainStep&) = delete;

 private:
  DecodeContext& context_;
};

}  // namespace quorvex::deep
