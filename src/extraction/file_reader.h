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
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "extraction/address_rules.h"
#include "extraction/file_findings.h"
#include "extraction/intake_host.h"
#include "deep/deep_search.h"
#include "extraction/scan_progress.h"
#include "util/folder_cache.h"
#include "util/readable_file.h"

namespace quorvex {

// How a file is to be opened: looked at first (ReadableFile::Open); at once, since a walk's
// listing named it a regular file a moment ago (OpenListed); or as a stream named on the
// command line (OpenStream).
enum class Opening : unsigned char { Look, Listed, Stream };

// How the reader gets at a file: the real files, unless a test puts a faulty or slow one here.
// Called on several threads at once.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  virtual ReadableFile Open(const std::string& path, Opening how, FolderCache& folders, int& errorNumber) const;
};

struct ReadSettings {
  const FileOpener* opener = nullptr;  // null: the real files
  // Files up to this size are read whole, bigger ones in windows of windowSize. Windows small
  // enough to stay in the processor's cache between reading and scanning them; a whole read
  // beyond a few of them would grow the buffer into fresh memory for every such file.
  std::uint64_t wholeUpTo = 1024 * 1024;
  std::size_t windowSize = 32 * 1024;
  // A big file's findings are handed on each time this much more of it has been read.
  std::uint64_t pieceBytes = 4 * 1024 * 1024;
  // A file of at least splitFrom bytes may be scanned by several readers at once, in parts of
  // partBytes (when the reader runs where that is possible, see ReadTurn::Split).
  std::uint64_t splitFrom = 64 * 1024 * 1024;
  std::uint64_t partBytes = 2 * 1024 * 1024;
  // A part of 2 MB or more is scanned where the page cache holds it, mapped, rather than
  // copied out window by window first; the copy was a quarter of the work on a huge file. What
  // the process counts as resident then includes the parts being scanned, one per reader.
  bool mapParts = true;
  // The rules that decide what an address is, in raw bytes, parts and decoded texts alike.
  AddressRules rules = AddressRules::Classic;
  // Deep search: what mail parts, archives, office documents, PDFs and UTF-16 text hold,
  // decoded, within these limits.
  bool deep = false;
  deep::Limits deepLimits;
  // Each address's display name ("Max Mustermann <max@firma.de>") is kept with it in the batch
  // (DisplayNameAt), for the formats that write names; no scan looks for one otherwise.
  bool names = false;
  // Without deep search: note the files that it would have decoded (FileFindings::packed), so
  // that the user can be told what deep search would add.
  bool notePacked = false;
};

// What a reader needs from where it runs.
class ReadTurn {
 public:
  virtual ~ReadTurn() = default;
  // The read-failure question, asked once everything before the file has been handed on.
  virtual ReadFailureAnswer Ask(const ReadFailure& failure) = 0;
  // False once the intake is ending: a reader waiting for a decoder may give up at once.
  virtual bool KeepGoing() { return true; }
  // A piece of a big file's findings, before its rest; false when the intake is ending and
  // the reader should stop. The piece may be taken over; it is cleared for the next one.
  virtual bool HandOn(FileFindings& piece) = 0;
  // A big file, opened, may be split into parts that other readers scan at the same time: the
  // turn keeps the file and has every part but the first scanned (ScanPart), and gives the
  // number of parts. 1: not split, the reader reads it all.
  virtual std::uint64_t Split(std::shared_ptr<ReadableFile> file, std::uint64_t partBytes) {
    (void)file;
    (void)partBytes;
    return 1;
  }
};

class FileReader {
 public:
  // progress, when given, learns each file's size as it is opened.
  explicit FileReader(ReadSettings settings, ProgressCounters* progress = nullptr)
      : settings_(settings), progress_(progress) {}

  // Reads and scans the file with the shape rules only. findings (empty) receives the last
  // piece: everything, for a file that was not handed on in pieces.
  void Read(const std::string& path, Opening how, FileFindings& findings, ReadTurn& turn);

  // Part `index` of a split file (parts of partBytes, the last one shorter), into findings.
  // Its text runs from the first cut byte (IsCutByte) at or after its start, if there is one
  // before its end, to the first cut byte at or after its end: every address is found in
  // exactly one part, as in a read of the whole file.
  void ScanPart(const std::string& path, ReadableFile& file, std::uint64_t index, FileFindings& findings,
                ReadTurn& turn);

  // The time the last Read or ScanPart spent opening the file and reading its first window (or
  // all of it), less what copying those bytes takes: next to nothing when they came from
  // memory, long when they came from a disk.
  std::chrono::nanoseconds ReadTime() const noexcept { return readTime_; }

 private:
  // One try at the whole file: false with errorNumber set when the read failed.
  bool ReadWhole(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn,
                 int& errorNumber);
  // ScanPart's windows: from mapped as far as it reaches (null: none), then read.
  void ScanPartWindows(const std::string& path, ReadableFile& file, std::uint64_t index, const MappedBytes* mapped,
                       FileFindings& findings, ReadTurn& turn);
  // The rest of the file in windows; false when the intake is ending.
  void ReadInWindows(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn);
  ReadableFile Open(const std::string& path, Opening how, int& errorNumber);
  // Whether deep search would have decoded file, judged from its first bytes; read here, for a
  // file that is not read whole.
  static bool HeadIsPacked(ReadableFile& file);

  ReadSettings settings_;
  ProgressCounters* progress_;
  std::chrono::nanoseconds readTime_{0};
  std::chrono::steady_clock::time_point readStart_{};
  bool readTimed_ = false;
  // Notes the time since readStart_, once per file, less what copying `bytes` from memory
  // takes (a quarter of a nanosecond a byte): a warm window of 32 KB or a warm file of a
  // megabyte must not look like a wait for the disk.
  void FirstBytesRead(std::int64_t bytes) noexcept {
    if (readTimed_) return;
    readTimed_ = true;
    const auto copying = std::chrono::nanoseconds(std::max<std::int64_t>(bytes, 0) / 4);
    readTime_ = std::max(std::chrono::nanoseconds(0),
                         std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - readStart_) - copying);
  }
  ScanBuffer buffer_;
  FolderCache folders_;
};

}  // namespace quorvex
