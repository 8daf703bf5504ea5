// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The steps of one file at its turn, in the order the files were dropped and walked: a read
// failure is asked about, a file without "@" ends there, otherwise the filters are taken,
// the file counted, its status shown and the addresses that pass handed to the host. What a
// worker found out ahead is used when there is any; otherwise the file is read now, a big one
// in windows.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "extraction/file_findings.h"
#include "extraction/scan_progress.h"
#include "extraction/scanner.h"
#include "util/folder_cache.h"
#include "util/readable_file.h"

namespace quorvex {

class IntakeHost;

// Reads a whole file; errorNumber is written only on failure. May be called on several
// threads at once.
using WholeFileReader = std::function<std::string(const std::string& path, int& errorNumber)>;

// Where the files come from.
struct FileReading {
  enum class Source {
    Host,    // the host's ReadFile, on the intake's own thread only
    Files,   // the real files, read by the intake itself (big ones in windows)
    Reader,  // the reader below, whole files (tests, a window that fakes its files)
  };
  Source source = Source::Host;
  WholeFileReader reader;
  // A file at least this big is read in windows of windowSize at its turn rather than whole.
  std::uint64_t windowedFrom = 0;
  std::size_t windowSize = 0;
};

// The counters behind ScanProgress; written by several threads, read by any.
struct ProgressCounters {
  std::atomic<std::uint64_t> filesDone{0};
  std::atomic<std::uint64_t> filesFound{0};
  std::atomic<std::uint64_t> bytesDone{0};
  std::atomic<std::uint64_t> bytesFound{0};

  ScanProgress Snapshot() const noexcept;
  void Reset() noexcept;
};

// Tells the host the progress at most ten times a second, so a fast run of small files does
// not drown it.
class ProgressReporter {
 public:
  ProgressReporter(const ProgressCounters& counters, IntakeHost& host) : counters_(counters), host_(host) {}
  void Tick();
  void Final();

 private:
  static constexpr std::chrono::milliseconds kInterval{100};
  const ProgressCounters& counters_;
  IntakeHost& host_;
  std::chrono::steady_clock::time_point last_{};
};

class FileTurn {
 public:
  FileTurn(IntakeHost& host, const FileReading& reading, std::int32_t& scannedFileCount,
           ProgressCounters& progress, ProgressReporter& reporter)
      : host_(host), reading_(reading), count_(scannedFileCount), progress_(progress), reporter_(reporter) {}

  // ahead: what a worker found, or null to read the file now.
  ScanFileOutcome HandOn(const std::string& path, const FileFindings* ahead);

 private:
  // One read of the file and, when it succeeds, its scan. errorNumber is set when the read
  // failed before anything of the file was shown.
  ScanFileOutcome ReadAndScan(const std::string& path, bool sizeKnown, int& errorNumber);
  // The read-failure question: nothing for Retry (read again), else how the file's turn ends.
  std::optional<ScanFileOutcome> AskAfterReadFailure(const std::string& path, int errorNumber);
  ScanFileOutcome ScanWholeText(const std::string& path, std::string_view text);
  ScanFileOutcome ScanInWindows(const std::string& path, ReadableFile& file);
  ScanFileOutcome PassOn(const std::string& path, const FileFindings& findings);
  // Filters, count and status: the begin of a file that holds an "@".
  FilterSettings BeginScan(const std::string& path);
  void Done(std::uint64_t bytes);

  IntakeHost& host_;
  const FileReading& reading_;
  std::int32_t& count_;
  ProgressCounters& progress_;
  ProgressReporter& reporter_;
  ScanBuffer buffer_;  // kept from file to file, so small files cost no allocation
  FolderCache folders_;
};

}  // namespace quorvex
