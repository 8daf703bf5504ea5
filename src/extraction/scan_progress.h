// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// How far an intake has come: files and bytes handed on, of those known so far.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace quorvex {

struct ScanProgress {
  std::uint64_t filesDone = 0;
  std::uint64_t filesFound = 0;  // grows while folders are walked
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesFound = 0;  // a file's size is known once it has been opened
  bool operator==(const ScanProgress&) const = default;
};

// The counters behind ScanProgress; written by several threads, read by any.
struct ProgressCounters {
  std::atomic<std::uint64_t> filesDone{0};
  std::atomic<std::uint64_t> filesFound{0};
  std::atomic<std::uint64_t> bytesDone{0};
  std::atomic<std::uint64_t> bytesFound{0};

  ScanProgress Snapshot() const noexcept {
    return ScanProgress{filesDone.load(std::memory_order_relaxed), filesFound.load(std::memory_order_relaxed),
                        bytesDone.load(std::memory_order_relaxed), bytesFound.load(std::memory_order_relaxed)};
  }
  void Reset() noexcept {
    filesDone = 0;
    filesFound = 0;
    bytesDone = 0;
    bytesFound = 0;
  }
};

// Says when the progress is worth telling: at most ten times a second, so a fast run of small
// files does not drown the one who shows it.
class ProgressPacer {
 public:
  bool Due() noexcept {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
  }

 private:
  static constexpr std::chrono::milliseconds kInterval{100};
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace quorvex
