// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/file_reader.h"

#include <cerrno>
#include <new>

#include "extraction/scanner.h"
#include "extraction/windowed_scan.h"

namespace quorvex {

namespace {

// A buffer that grew for a big file is given back rather than kept for the small ones.
constexpr std::size_t kBufferKept = 8 * 1024 * 1024;

// Collects what the scan hands over, shape rules only: the filters belong to the file's turn.
class Collector final : public WindowedScan::Hooks {
 public:
  explicit Collector(AddressBatch& into) : into_(into) {}
  FilterSettings FiltersAtFirstAtSign() override { return {}; }
  bool Take(std::string_view address) override {
    into_.Append(address);
    return true;
  }

 private:
  AddressBatch& into_;
};

}  // namespace

ReadableFile FileOpener::Open(const std::string& path, bool listedRegular, FolderCache& folders,
                              int& errorNumber) const {
  return listedRegular ? ReadableFile::OpenListed(path, errorNumber, folders)
                       : ReadableFile::Open(path, errorNumber, &folders);
}

ReadableFile FileReader::Open(const std::string& path, bool listedRegular, int& errorNumber) {
  static const FileOpener kRealFiles;
  const FileOpener& opener = settings_.opener != nullptr ? *settings_.opener : kRealFiles;
  return opener.Open(path, listedRegular, folders_, errorNumber);
}

void FileReader::Read(const std::string& path, bool listedRegular, FileFindings& findings, ReadTurn& turn) {
  bool sizeTold = false;
  for (;;) {
    int errorNumber = 0;
    try {
      ReadableFile file = Open(path, listedRegular, errorNumber);
      if (errorNumber == 0) {
        if (progress_ != nullptr && !sizeTold) {
          progress_->bytesFound.fetch_add(file.SizeHint(), std::memory_order_relaxed);
          sizeTold = true;
        }
        if (file.SizeHint() > settings_.wholeUpTo && settings_.windowSize > 0) {
          ReadInWindows(path, file, findings, turn);
          buffer_.Trim(kBufferKept);
          return;
        }
        const bool read = ReadWhole(file, findings, errorNumber);
        buffer_.Trim(kBufferKept);
        if (read) return;
      }
    } catch (const std::bad_alloc&) {
      // No memory for what this file holds: a read failure like any other.
      findings.Clear();
      buffer_.Trim(0);
      errorNumber = ENOMEM;
    }
    switch (turn.Ask(ReadFailure{path, errorNumber})) {
      case ReadFailureAnswer::Retry:
        listedRegular = false;  // whatever the name is now, it is looked at afresh
        continue;
      case ReadFailureAnswer::Skip:
        findings.end = FileFindings::End::Skipped;
        return;
      case ReadFailureAnswer::Cancel:
        findings.end = FileFindings::End::Cancelled;
        return;
    }
  }
}

bool FileReader::ReadWhole(ReadableFile& file, FileFindings& findings, int& errorNumber) {
  const std::int64_t size = ReadAllInto(file, buffer_, errorNumber);
  if (size < 0) return false;
  const std::string_view text(buffer_.Data(), static_cast<std::size_t>(size));
  findings.bytes = text.size();
  // The scan looks for the first "@" itself; a look of its own first would read the text up
  // to there twice.
  Collector collector(findings.addresses);
  findings.hasAtSign = ScanText(text, FilterSettings{}, collector).atSigns > 0;
  return true;
}

void FileReader::ReadInWindows(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn) {
  Collector collector(findings.addresses);
  WindowedScan scan(collector);
  WindowReader reader(file, buffer_, settings_.windowSize);
  std::uint64_t pieceStart = 0;
  std::string_view window;
  for (;;) {
    int errorNumber = 0;
    const WindowReader::Next next = reader.Read(window, errorNumber);
    if (next == WindowReader::Next::End) break;
    if (next == WindowReader::Next::Failed) {
      switch (turn.Ask(ReadFailure{path, errorNumber})) {
        case ReadFailureAnswer::Retry:
          continue;
        case ReadFailureAnswer::Skip:
          findings.end = FileFindings::End::Skipped;
          return;
        case ReadFailureAnswer::Cancel:
          findings.end = FileFindings::End::Cancelled;
          return;
      }
    }
    scan.Feed(window);
    findings.bytes += window.size();
    if (reader.Offset() - pieceStart >= settings_.pieceBytes) {
      // What was scanned so far goes on while the rest is read; an address still waiting at
      // the window's edge belongs to the next piece.
      findings.hasAtSign = scan.SawAtSign();
      findings.last = false;
      if (!turn.HandOn(findings)) return;
      findings.Clear();
      pieceStart = reader.Offset();
    }
  }
  scan.Finish();
  findings.hasAtSign = scan.SawAtSign();
}

}  // namespace quorvex
