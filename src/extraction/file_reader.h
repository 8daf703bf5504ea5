// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The one place a file's bytes are read and scanned. A small file is read whole; a bigger one
// in windows of a buffer the reader keeps, carrying an unfinished run of address characters
// over from one window to the next, so it is found exactly as in a whole read, and no file
// needs memory of its own size. A big file's findings are handed on in pieces while the rest
// is read. A read that fails is asked about here and nowhere else; the answer "retry" reads
// the same bytes again, so what was handed on before is neither lost nor repeated.
//
// One reader per thread: it keeps its buffer and what it learnt about the last folders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "extraction/file_findings.h"
#include "extraction/intake_host.h"
#include "deep/deep_search.h"
#include "extraction/scan_progress.h"
#include "util/folder_cache.h"
#include "util/readable_file.h"

namespace quorvex {

// How the reader gets at a file: the real files, unless a test puts a faulty or slow one here.
// Called on several threads at once.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // listedRegular: a walk's listing named the file a regular file a moment ago, so it may be
  // opened without a look first (ReadableFile::OpenListed).
  virtual ReadableFile Open(const std::string& path, bool listedRegular, FolderCache& folders,
                            int& errorNumber) const;
};

struct ReadSettings {
  const FileOpener* opener = nullptr;  // null: the real files
  // Files up to this size are read whole, bigger ones in windows of windowSize. Windows small
  // enough to stay in the processor's cache between reading and scanning them; a whole read
  // beyond a few of them would grow the buffer into fresh memory for every such file.
  std::uint64_t wholeUpTo = 1024 * 1024;
  std::size_t windowSize = 256 * 1024;
  // A big file's findings are handed on each time this much more of it has been read.
  std::uint64_t pieceBytes = 16 * 1024 * 1024;
  // Deep search: what mail parts, archives, office documents, PDFs and UTF-16 text hold,
  // decoded, within these limits.
  bool deep = false;
  deep::Limits deepLimits;
};

// What a reader needs from where it runs.
class ReadTurn {
 public:
  virtual ~ReadTurn() = default;
  // The read-failure question, asked once everything before the file has been handed on.
  virtual ReadFailureAnswer Ask(const ReadFailure& failure) = 0;
  // A piece of a big file's findings, before its rest; false when the intake is ending and
  // the reader should stop. The piece may be taken over; it is cleared for the next one.
  virtual bool HandOn(FileFindings& piece) = 0;
};

class FileReader {
 public:
  // progress, when given, learns each file's size as it is opened.
  explicit FileReader(ReadSettings settings, ProgressCounters* progress = nullptr)
      : settings_(settings), progress_(progress) {}

  // Reads and scans the file with the shape rules only. findings (empty) receives the last
  // piece: everything, for a file that was not handed on in pieces.
  void Read(const std::string& path, bool listedRegular, FileFindings& findings, ReadTurn& turn);

 private:
  // One try at the whole file: false with errorNumber set when the read failed.
  bool ReadWhole(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn,
                 int& errorNumber);
  // The rest of the file in windows; false when the intake is ending.
  void ReadInWindows(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn);
  ReadableFile Open(const std::string& path, bool listedRegular, int& errorNumber);

  ReadSettings settings_;
  ProgressCounters* progress_;
  ScanBuffer buffer_;
  FolderCache folders_;
};

}  // namespace quorvex
