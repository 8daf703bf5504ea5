// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A text sink for the deep search fuzzers that aborts when a promise of the sink's contract
// is broken: texts nested or interleaved, a notice inside a text, more bytes than the limit.
#include <cstdint>
#include <string>

#include "deep/deep_search.h"
#include "fuzz_input.h"

namespace quorvex::fuzz {

class CheckingSink : public deep::TextSink {
 public:
  explicit CheckingSink(std::uint64_t limit) : limit_(limit) {}
  void BeginText(std::span<const std::string>) override {
    if (open_) Broken("BeginText inside a text");
    open_ = true;
  }
  bool Text(std::string_view window) override {
    if (!open_) Broken("Text outside a text");
    bytes += window.size();
    if (bytes > limit_) Broken("more decoded bytes than the limit: " + std::to_string(bytes));
    return true;
  }
  void EndText() override {
    if (!open_) Broken("EndText without BeginText");
    open_ = false;
  }
  void Report(const deep::Notice&) override {
    if (open_) Broken("a notice inside a text");
    ++notices;
  }
  void Done() const {
    if (open_) Broken("a text was never ended");
  }
  std::uint64_t bytes = 0;
  std::uint64_t notices = 0;

 private:
  std::uint64_t limit_;
  bool open_ = false;
};

}  // namespace quorvex::fuzz
