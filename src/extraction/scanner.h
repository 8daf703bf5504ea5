// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Finding addresses in a file's bytes, and the steps around scanning one file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extraction/filter_settings.h"

namespace quorvex {

// Receives each address that passed the rules and the filters, lower-case, in the order
// the scan finds them. Returning false stops the scan at once.
class AddressSink {
 public:
  virtual ~AddressSink() = default;
  virtual bool Take(std::string_view address) = 0;
};

struct ScanSummary {
  std::size_t atSigns = 0;    // "@" examined
  std::size_t addresses = 0;  // handed to the sink
  bool stopped = false;       // the sink asked to stop
};

// Scans the bytes from "@" to "@" as the rules define. Capitals are folded on the fly, so no
// lower-cased copy of the text is made. Reads nothing outside text. Linear in the text's
// length whatever it holds; it never yields, so a caller that must stay responsive runs it
// off the user-interface thread and stops it through the sink.
ScanSummary ScanText(std::string_view text, const FilterSettings& filters, AddressSink& sink);

enum class ReadFailureAnswer { Retry, Skip, Cancel };  // Yes, No, Cancel

// What scanning one file needs from its surroundings.
class ScanHost : public AddressSink {
 public:
  // Defaults to ReadWholeFile; tests put a fake reader here.
  virtual std::string ReadFile(const std::string& path, int& errorNumber);
  // The read-failure question; message is the finished German text.
  virtual ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) = 0;
  // The two filter entries, asked once per file, only for a file that holds an "@".
  virtual FilterSettings FetchFilters() = 0;
  virtual void ShowStatus(const std::string& text) = 0;
};

enum class ScanFileOutcome {
  Scanned,    // the file held an "@" and was scanned
  NoAtSign,   // nothing to do: status and counter untouched
  Skipped,    // read failure answered No
  Cancelled,  // read failure answered Cancel: the caller ends the program
  Stopped,    // the sink asked to stop
};

// Scans files one after the other and counts them over the whole run of the program.
class FileScanner {
 public:
  // Reads the file through the host (asking again after a failure for as long as the answer
  // is Retry); a file without "@" ends there. Otherwise the filters are fetched, the count
  // raised, the status shown once, and the text scanned with the host as sink. The count
  // never wraps: past 2147483647 files Increment throws std::overflow_error.
  ScanFileOutcome ScanFile(const std::string& path, ScanHost& host);
  std::int32_t ScannedFileCount() const noexcept { return scannedFileCount_; }

 private:
  std::int32_t scannedFileCount_ = 0;
};

// "Kunden-Liste.Txt wird gefiltert ... (Datei 3)"
std::string FilteringStatusText(std::string_view path, std::int32_t fileNumber);

// The read-failure question's text for a path.
std::string ReadFailureMessage(std::string_view path);

}  // namespace quorvex
