// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/file_turn.h"

#include <algorithm>
#include <cstring>

#include "extraction/intake.h"
#include "extraction/windowed_scan.h"
#include "util/counters.h"

namespace quorvex {

namespace {

// A buffer that grew for a big file is given back rather than kept for the small ones.
constexpr std::size_t kBufferKept = 8 * 1024 * 1024;

bool HoldsAtSign(std::string_view text) {
  return !text.empty() && std::memchr(text.data(), '@', text.size()) != nullptr;
}

}  // namespace

ScanProgress ProgressCounters::Snapshot() const noexcept {
  return ScanProgress{filesDone.load(std::memory_order_relaxed), filesFound.load(std::memory_order_relaxed),
                      bytesDone.load(std::memory_order_relaxed), bytesFound.load(std::memory_order_relaxed)};
}

void ProgressCounters::Reset() noexcept {
  filesDone = 0;
  filesFound = 0;
  bytesDone = 0;
  bytesFound = 0;
}

void ProgressReporter::Tick() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kInterval) return;
  last_ = now;
  host_.ShowProgress(counters_.Snapshot());
}

void ProgressReporter::Final() {
  last_ = std::chrono::steady_clock::now();
  host_.ShowProgress(counters_.Snapshot());
}

ScanFileOutcome FileTurn::HandOn(const std::string& path, const FileFindings* ahead) {
  int errorNumber = 0;
  bool sizeKnown = false;
  if (ahead != nullptr) {
    if (!ahead->deferred && ahead->errorNumber == 0) return PassOn(path, *ahead);
    errorNumber = ahead->deferred ? 0 : ahead->errorNumber;
    sizeKnown = ahead->deferred;
  }
  for (;;) {
    if (errorNumber != 0) {
      if (const auto end = AskAfterReadFailure(path, errorNumber)) return *end;
      errorNumber = 0;
    }
    const ScanFileOutcome outcome = ReadAndScan(path, sizeKnown, errorNumber);
    if (errorNumber == 0) return outcome;
  }
}

std::optional<ScanFileOutcome> FileTurn::AskAfterReadFailure(const std::string& path, int errorNumber) {
  switch (host_.AskReadFailureWithReason(path, ReadFailureMessage(path), errorNumber)) {
    case ReadFailureAnswer::Retry:
      return std::nullopt;
    case ReadFailureAnswer::Skip:
      Done(0);
      return ScanFileOutcome::Skipped;
    case ReadFailureAnswer::Cancel:
      return ScanFileOutcome::Cancelled;
  }
  return ScanFileOutcome::Cancelled;  // not reached: every answer is handled above
}

ScanFileOutcome FileTurn::ReadAndScan(const std::string& path, bool sizeKnown, int& errorNumber) {
  switch (reading_.source) {
    case FileReading::Source::Host:
    case FileReading::Source::Reader: {
      const std::string text = reading_.source == FileReading::Source::Host ? host_.ReadFile(path, errorNumber)
                                                                            : reading_.reader(path, errorNumber);
      if (errorNumber != 0) return ScanFileOutcome::Skipped;
      progress_.bytesFound += text.size();
      return ScanWholeText(path, text);
    }
    case FileReading::Source::Files:
      break;
  }
  ReadableFile file = ReadableFile::Open(path, errorNumber, &folders_);
  if (errorNumber != 0) return ScanFileOutcome::Skipped;
  if (!sizeKnown) progress_.bytesFound += file.SizeHint();
  if (file.SizeHint() >= reading_.windowedFrom) return ScanInWindows(path, file);
  const std::int64_t size = ReadAllInto(file, buffer_, errorNumber);
  if (size < 0) return ScanFileOutcome::Skipped;
  const ScanFileOutcome outcome = ScanWholeText(path, std::string_view(buffer_.Data(), static_cast<std::size_t>(size)));
  buffer_.Trim(kBufferKept);
  return outcome;
}

ScanFileOutcome FileTurn::ScanWholeText(const std::string& path, std::string_view text) {
  if (!HoldsAtSign(text)) {
    Done(text.size());
    return ScanFileOutcome::NoAtSign;
  }
  const FilterSettings filters = BeginScan(path);
  const ScanSummary summary = ScanText(text, filters, host_);
  Done(text.size());
  return summary.stopped ? ScanFileOutcome::Stopped : ScanFileOutcome::Scanned;
}

ScanFileOutcome FileTurn::PassOn(const std::string& path, const FileFindings& findings) {
  if (!findings.hasAtSign) {
    Done(findings.bytes);
    return ScanFileOutcome::NoAtSign;
  }
  const FilterSettings filters = BeginScan(path);
  const bool goOn = findings.ForEachAddress(
      [&](std::string_view address) { return !filters.Passes(address) || host_.Take(address); });
  Done(findings.bytes);
  return goOn ? ScanFileOutcome::Scanned : ScanFileOutcome::Stopped;
}

// A read that fails in the middle is asked about like any other; Retry reads the same window
// again, so what was handed on before it is neither lost nor repeated.
ScanFileOutcome FileTurn::ScanInWindows(const std::string& path, ReadableFile& file) {
  class Hooks final : public WindowedScan::Hooks {
   public:
    explicit Hooks(FileTurn& turn, const std::string& path) : turn_(turn), path_(path) {}
    FilterSettings FiltersAtFirstAtSign() override { return turn_.BeginScan(path_); }
    bool Take(std::string_view address) override { return turn_.host_.Take(address); }

   private:
    FileTurn& turn_;
    const std::string& path_;
  } hooks(*this, path);

  WindowedScan scan(hooks);
  WindowReader reader(file, buffer_, reading_.windowSize);
  std::string_view window;
  for (;;) {
    int errorNumber = 0;
    const WindowReader::Next next = reader.Read(window, errorNumber);
    if (next == WindowReader::Next::End) break;
    if (next == WindowReader::Next::Failed) {
      if (const auto end = AskAfterReadFailure(path, errorNumber)) return *end;
      continue;
    }
    if (!scan.Feed(window)) break;
    progress_.bytesDone += window.size();
    reporter_.Tick();
    if (host_.StopRequested()) return ScanFileOutcome::Stopped;
  }
  if (!scan.Stopped()) scan.Finish();
  buffer_.Trim(kBufferKept);
  Done(0);
  if (scan.Stopped()) return ScanFileOutcome::Stopped;
  return scan.SawAtSign() ? ScanFileOutcome::Scanned : ScanFileOutcome::NoAtSign;
}

FilterSettings FileTurn::BeginScan(const std::string& path) {
  FilterSettings filters = host_.FetchFilters();
  Increment(count_);
  if (host_.ShowsStatus()) host_.ShowStatus(FilteringStatusText(path, count_));
  return filters;
}

void FileTurn::Done(std::uint64_t bytes) {
  progress_.filesDone.fetch_add(1, std::memory_order_relaxed);
  progress_.bytesDone.fetch_add(bytes, std::memory_order_relaxed);
  reporter_.Tick();
}

}  // namespace quorvex
