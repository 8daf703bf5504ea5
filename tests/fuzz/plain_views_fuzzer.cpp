// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// PlainViews fed in windows of any sizes against the same bytes decoded whole: the text for
// the scan and the UTF-16 runs must not depend on where the windows are cut.
//
// Input: bytes of window sizes (each taken modulo 64, plus one) up to a zero byte, then the
// bytes to feed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deep/reference_decoder.h"
#include "deep/deep_search.h"
#include "deep/utf16_runs.h"
#include "deep_sink_checks.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::testing::EscapeBytes;

class RunCollector : public quorvex::deep::TextSink {
 public:
  void BeginText(std::span<const std::string> chain) override {
    if (!chain.empty()) quorvex::fuzz::Broken("a run with a chain");
    runs.emplace_back();
  }
  bool Text(std::string_view window) override {
    runs.back().append(window);
    return true;
  }
  void EndText() override {}
  void Report(const quorvex::deep::Notice&) override { quorvex::fuzz::Broken("PlainViews reported a notice"); }
  std::vector<std::string> runs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  std::vector<std::size_t> windows;
  while (!input.Empty()) {
    const std::uint8_t b = input.Byte();
    if (b == 0) break;
    windows.push_back(1 + b % 64);
  }
  if (windows.empty()) windows.push_back(7);
  const std::string_view bytes = input.Rest();

  std::vector<std::string> wholeRuns;
  quorvex::deep::Utf16RunFinder finder([&wholeRuns](std::string_view run) {
    wholeRuns.emplace_back(run);
    return true;
  });
  finder.Feed(bytes);
  finder.Finish();
  const std::string wholeText = quorvex::deep::DecodeReferences(bytes);

  RunCollector runs;
  std::string text;
  quorvex::deep::PlainViews views([&](std::string_view piece) {
    text.append(piece);
    return true;
  }, runs);
  std::size_t offset = 0;
  for (std::size_t i = 0; offset < bytes.size(); ++i) {
    const std::size_t n = std::min(windows[i % windows.size()], bytes.size() - offset);
    // Each window in a buffer of exactly its size, so a read past its end is caught.
    const std::vector<char> copy(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
    views.Feed(std::string_view(copy.data(), copy.size()));
    offset += n;
  }
  views.Finish();

  if (text != wholeText) {
    quorvex::fuzz::Broken("windowed text differs on " + EscapeBytes(bytes) + "\n  whole:    " + EscapeBytes(wholeText) +
                          "\n  windowed: " + EscapeBytes(text));
  }
  if (runs.runs != wholeRuns) {
    quorvex::fuzz::Broken("windowed runs differ on " + EscapeBytes(bytes) + ": " + std::to_string(runs.runs.size()) +
                          " against " + std::to_string(wholeRuns.size()));
  }
  return 0;
}
