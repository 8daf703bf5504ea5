// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/file_reader.h"

#include <cerrno>
#include <memory>
#include <new>

#include "extraction/deep_reading.h"
#include "extraction/scanner.h"
#include "extraction/windowed_scan.h"

namespace quorvex {

namespace {

// A buffer that grew for a big file is given back rather than kept for the small ones.
constexpr std::size_t kBufferKept = 8 * 1024 * 1024;
// Mapped with a part beyond its end, for the address its text may end in: a run of address
// bytes longer than this goes on in windows read the ordinary way.
constexpr std::uint64_t kMappedBeyondPart = 64 * 1024;
// Smaller parts are read: a map pays where the page cache holds a part in large pages, which
// it hands over whole; small pieces are mapped page by page, which costs more than reading
// them.
constexpr std::uint64_t kSmallestMappedPart = 2 * 1024 * 1024;

// The answer to a read failure as the end of the file's reading; nothing for Retry.
std::optional<FileFindings::End> EndAfter(ReadFailureAnswer answer) {
  switch (answer) {
    case ReadFailureAnswer::Retry:
      return std::nullopt;
    case ReadFailureAnswer::Skip:
      return FileFindings::End::Skipped;
    case ReadFailureAnswer::Cancel:
      return FileFindings::End::Cancelled;
  }
  return FileFindings::End::Cancelled;
}

// What deep search makes of a file: its format, and whether its raw bytes are scanned too. A
// mail that holds nothing encoded is scanned as it stands: the same addresses, without a
// decoder.
deep::Format FormatOf(std::string_view head, std::string_view wholeIfKnown) {
  deep::Format format = deep::Sniff(head.substr(0, deep::kSniffBytes));
  if ((format == deep::Format::Mail || format == deep::Format::Mbox) && !wholeIfKnown.empty()) {
    MailEncodingLook look;
    look.Feed(wholeIfKnown);
    if (!look.Found()) format = deep::Format::Plain;
  }
  return format;
}

// Whether a mail too big to be read whole holds anything that only decoding shows, looked for
// in one pass over its bytes (a mailbox of thousands of plain messages costs that pass instead
// of their decoding). A read failure leaves the answer to the decoding, which asks about it.
bool HoldsMailEncoding(ReadableFile& file) {
  constexpr std::size_t kLookWindow = 256 * 1024;
  const auto window = std::make_unique_for_overwrite<char[]>(kLookWindow);
  MailEncodingLook look;
  for (std::uint64_t offset = 0; offset < file.SizeHint() && !look.Found();) {
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(kLookWindow, file.SizeHint() - offset));
    int errorNumber = 0;
    const std::int64_t got = file.ReadAt(offset, window.get(), room, errorNumber);
    if (got < 0) return true;
    if (got == 0) break;
    look.Feed(std::string_view(window.get(), static_cast<std::size_t>(got)));
    offset += static_cast<std::uint64_t>(got);
  }
  return look.Found();
}

// Today's rules: what the bytes before position tell, as a scan of the file from its start
// would know it: the header lines that reach it (id_headers.h says why this much suffices)
// and the last bytes before it.
TodayLook TodayLookBefore(ReadableFile& file, std::uint64_t position) {
  const std::uint64_t back = std::min<std::uint64_t>(position, kIdHeaderReach + 64);
  // A little beyond position as well: a header name that ends there is seen whole.
  const std::uint64_t beyond = std::min<std::uint64_t>(file.SizeHint() - std::min(file.SizeHint(), position), 64);
  std::string around(static_cast<std::size_t>(back + beyond), '\0');
  int ignored = 0;
  const std::int64_t got = file.ReadAt(position - back, around.data(), around.size(), ignored);
  TodayLook look;
  look.headers.offset = position - back;
  look.headers.lineStart = look.headers.offset == 0;
  if (got < static_cast<std::int64_t>(back)) {
    // Unreadable: nothing is known, as if the bytes before were no header.
    look.headers.offset = position;
    look.headers.lineStart = false;
    return look;
  }
  around.resize(static_cast<std::size_t>(got));
  IdHeaderTracker tracker(around, look.headers);
  look.headers = tracker.LookAt(static_cast<std::size_t>(back));
  for (std::size_t i = 1; i <= 3 && i <= back; ++i) look.before[3 - i] = around[static_cast<std::size_t>(back) - i];
  return look;
}

// Whether deep search would decode a file that begins with head: a container or a compressed
// file, or a mail with encoded parts. No UTF-16 guess: that text is read, not unpacked.
bool WouldDecode(std::string_view head) {
  head = head.substr(0, std::min(head.size(), deep::kSniffBytes));
  const deep::Format format = deep::SniffContainer(head);
  if (format == deep::Format::Plain) return false;
  if (format != deep::Format::Mail && format != deep::Format::Mbox) return true;
  MailEncodingLook look;
  look.Feed(head);
  return look.Found();
}

}  // namespace

bool FileReader::HeadIsPacked(ReadableFile& file) {
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(deep::kSniffBytes, file.SizeHint())), '\0');
  int ignored = 0;
  const std::int64_t got = file.ReadAt(0, head.data(), head.size(), ignored);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return WouldDecode(head);
}

ReadableFile FileOpener::Open(const std::string& path, Opening how, FolderCache& folders, int& errorNumber) const {
  switch (how) {
    case Opening::Listed:
      return ReadableFile::OpenListed(path, errorNumber, folders);
    case Opening::Stream:
      return ReadableFile::OpenStream(path, errorNumber);
    case Opening::Look:
      break;
  }
  return ReadableFile::Open(path, errorNumber, &folders);
}

ReadableFile FileReader::Open(const std::string& path, Opening how, int& errorNumber) {
  static const FileOpener kRealFiles;
  const FileOpener& opener = settings_.opener != nullptr ? *settings_.opener : kRealFiles;
  return opener.Open(path, how, folders_, errorNumber);
}

void FileReader::Read(const std::string& path, Opening how, FileFindings& findings, ReadTurn& turn) {
  bool sizeTold = false;
  for (;;) {
    int errorNumber = 0;
    try {
      readStart_ = std::chrono::steady_clock::now();
      readTimed_ = false;
      ReadableFile file = Open(path, how, errorNumber);
      if (errorNumber == 0) {
        if (progress_ != nullptr && !sizeTold && !file.IsStream()) {
          progress_->bytesFound.fetch_add(file.SizeHint(), std::memory_order_relaxed);
          sizeTold = true;
        }
        // Files read in windows are looked at first; one read whole, once its bytes are in.
        const bool notePacked = settings_.notePacked && !settings_.deep && !file.IsStream();
        const bool packed = notePacked && file.SizeHint() > settings_.wholeUpTo && HeadIsPacked(file);
        const auto notePackedAtEnd = [&findings, packed] {
          if (findings.end == FileFindings::End::Read) findings.packed = packed;
        };
        if (!settings_.deep && !file.IsStream() && file.SizeHint() >= settings_.splitFrom &&
            settings_.partBytes > 0 && settings_.windowSize > 0) {
          // Big enough that every reader may take a part of it.
          auto shared = std::make_shared<ReadableFile>(std::move(file));
          if (turn.Split(shared, settings_.partBytes) > 1) {
            ScanPart(path, *shared, 0, findings, turn);
          } else {
            ReadInWindows(path, *shared, findings, turn);
          }
          notePackedAtEnd();
          buffer_.Trim(kBufferKept);
          return;
        }
        if ((file.SizeHint() > settings_.wholeUpTo || file.IsStream()) && settings_.windowSize > 0) {
          ReadInWindows(path, file, findings, turn);
          notePackedAtEnd();
          buffer_.Trim(kBufferKept);
          return;
        }
        const bool read = ReadWhole(path, file, findings, turn, errorNumber);
        if (read && notePacked) {
          findings.packed = WouldDecode(std::string_view(buffer_.Data(), static_cast<std::size_t>(findings.bytes)));
        }
        buffer_.Trim(kBufferKept);
        if (read) return;
      }
    } catch (const std::bad_alloc&) {
      // No memory for what this file holds: a read failure like any other.
      findings.Clear();
      buffer_.Trim(0);
      errorNumber = ENOMEM;
    }
    if (const auto end = EndAfter(turn.Ask(ReadFailure{path, errorNumber}))) {
      findings.end = *end;
      return;
    }
    // Whatever the name is now, it is looked at afresh; a stream is read on from where it stands.
    if (how == Opening::Listed) how = Opening::Look;
  }
}

bool FileReader::ReadWhole(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn,
                           int& errorNumber) {
  const std::int64_t size = ReadAllInto(file, buffer_, errorNumber);
  if (size < 0) return false;
  FirstBytesRead(size);
  const std::string_view text(buffer_.Data(), static_cast<std::size_t>(size));
  findings.bytes = text.size();
  if (!settings_.deep) {
    // The scan looks for the first "@" itself; a look of its own first would read the text up
    // to there twice.
    TextCollector collector(findings, settings_.names);
    findings.hasAtSign = ScanText(text, collector, settings_.rules).atSigns > 0;
    return true;
  }

  const deep::Format format = FormatOf(text, text);
  DecodedTextScanner decoded(path, findings, settings_.deepLimits, settings_.pieceBytes,
                             [&findings, &turn] { return turn.HandOn(findings); }, settings_.rules,
                             [&turn] { return turn.KeepGoing(); });
  decoded.SetNames(settings_.names);
  const auto scanRaw = [&] {
    TextCollector collector(findings, settings_.names);
    WindowedScan raw(collector, settings_.rules);
    deep::PlainViews views([&raw](std::string_view window) { return raw.Feed(window); }, decoded);
    views.Feed(text);
    views.Finish();
    raw.Finish();
    findings.hasAtSign = findings.hasAtSign || raw.SawAtSign();
  };
  // A container's raw bytes are scanned only when its decoding did not stand in for them.
  const bool container = deep::IsContainer(format);
  const bool rawFirst = deep::ScansRawBytes(format) && !container;
  if (rawFirst) scanRaw();
  if (format != deep::Format::Plain && !decoded.Stopped()) {
    MemoryBytes bytes(text);
    deep::Decode(format, bytes, decoded, settings_.deepLimits);
  }
  // A container whose decoding did not stand in for its raw bytes, and a mail or compound file
  // whose decoding helper gave up halfway: the raw bytes are scanned as a plain file's are.
  if (!rawFirst && !decoded.Stopped() && ((container && !decoded.DecodedWhole()) || decoded.DecoderFailed())) {
    scanRaw();
  }
  decoded.EndFile();
  findings.hasAtSign = findings.hasAtSign || decoded.SawAtSign();
  return true;
}

void FileReader::ScanPart(const std::string& path, ReadableFile& file, std::uint64_t index, FileFindings& findings,
                          ReadTurn& turn) {
  const std::uint64_t size = file.SizeHint();
  const std::uint64_t begin = std::min(size, index * settings_.partBytes);
  const std::uint64_t end = std::min(size, begin + settings_.partBytes);
  readStart_ = std::chrono::steady_clock::now();
  readTimed_ = false;
  // The part and the stretch behind it that its last address may reach into.
  const std::uint64_t mapEnd = std::min(size, end + kMappedBeyondPart);
  if (settings_.mapParts && settings_.partBytes >= kSmallestMappedPart && mapEnd > begin) {
    const MappedBytes mapped = file.Map(begin, static_cast<std::size_t>(mapEnd - begin));
    if (mapped.IsMapped()) {
      ScanPartWindows(path, file, index, &mapped, findings, turn);
      // A read failure behind the map was asked about already; its answer stands.
      if (!mapped.Vanished() || findings.end != FileFindings::End::Read) return;
      // The file was cut back under the map, or a page of it could not be read: what the map
      // gave is dropped, and the part read as any other file, which meets the short file or
      // asks about the read failure.
      findings.Clear();
    }
  }
  ScanPartWindows(path, file, index, nullptr, findings, turn);
}

void FileReader::ScanPartWindows(const std::string& path, ReadableFile& file, std::uint64_t index,
                                 const MappedBytes* mapped, FileFindings& findings, ReadTurn& turn) {
  const std::uint64_t size = file.SizeHint();
  const std::uint64_t begin = std::min(size, index * settings_.partBytes);
  const std::uint64_t end = std::min(size, begin + settings_.partBytes);
  const std::uint64_t mapEnd = mapped != nullptr ? begin + mapped->Bytes().size() : begin;
  findings.bytes = end - begin;
  findings.last = end >= size;
  TextCollector collector(findings, settings_.names);
  WindowedScan scan(collector, settings_.rules);
  buffer_.Reserve(settings_.windowSize);
  bool started = index == 0;  // the first part starts at the file's first byte
  for (std::uint64_t offset = begin; offset < size;) {
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(settings_.windowSize, size - offset));
    std::string_view window;
    if (offset + room <= mapEnd) {
      window = mapped->Bytes().substr(static_cast<std::size_t>(offset - begin), room);
      // Mapping filled in all of the map's pages at once, as a read of them would have.
      FirstBytesRead(static_cast<std::int64_t>(mapEnd - begin));
    } else {
      int errorNumber = 0;
      if (offset == begin) {
        readStart_ = std::chrono::steady_clock::now();
        readTimed_ = false;
      }
      const std::int64_t count = file.ReadAt(offset, buffer_.Data(), room, errorNumber);
      FirstBytesRead(count);
      if (count < 0) {
        if (const auto endAfter = EndAfter(turn.Ask(ReadFailure{path, errorNumber}))) {
          findings.end = *endAfter;
          findings.last = true;
          return;
        }
        continue;
      }
      window = std::string_view(buffer_.Data(), static_cast<std::size_t>(count));
    }
    // Where this part's end falls in the window, if it does.
    const std::size_t endAt = end > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, window.size())) : 0;
    std::size_t from = 0;
    if (!started) {
      while (from < endAt && !IsCutByte(window[from], settings_.rules)) ++from;
      if (from == endAt) {
        // No cut yet: when the part's end is reached without one, the text around belongs to
        // the part before, and this one is empty.
        if (offset + window.size() >= end || window.size() < room) break;
        offset += window.size();
        continue;
      }
      started = true;
      if (settings_.rules == AddressRules::Today) scan.SetTodayLook(TodayLookBefore(file, offset + from));
    }
    std::size_t until = window.size();
    bool stop = false;
    if (offset + window.size() > end) {
      // Past the part's end the text goes on only to the first cut byte.
      std::size_t cut = std::max(endAt, from);
      while (cut < window.size() && !IsCutByte(window[cut], settings_.rules)) ++cut;
      if (cut < window.size()) {
        until = cut;
        stop = true;
      }
    }
    scan.Feed(window.substr(from, until - from));
    if (stop || window.size() < room) break;  // done, or the file was cut short
    offset += window.size();
  }
  scan.Finish();
  findings.hasAtSign = scan.SawAtSign();
}

void FileReader::ReadInWindows(const std::string& path, ReadableFile& file, FileFindings& findings, ReadTurn& turn) {
  std::optional<deep::Format> format;
  // A stream cannot be read twice: under deep search its bytes go through the views only.
  if (settings_.deep && file.IsStream()) format = deep::Format::Plain;
  if (settings_.deep && !file.IsStream()) {
    // The first bytes tell the format.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(deep::kSniffBytes, file.SizeHint())), '\0');
    int ignored = 0;
    const std::int64_t got = file.ReadAt(0, head.data(), head.size(), ignored);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    format = FormatOf(head, {});
    if ((*format == deep::Format::Mail || *format == deep::Format::Mbox) && !HoldsMailEncoding(file)) {
      format = deep::Format::Plain;
    }
  }
  DecodedTextScanner decoded(path, findings, settings_.deepLimits, settings_.pieceBytes,
                             [&findings, &turn] { return turn.HandOn(findings); }, settings_.rules,
                             [&turn] { return turn.KeepGoing(); });
  decoded.SetNames(settings_.names);

  // False when the reading ended (a read failure answered, or the intake is ending).
  const auto scanRaw = [&](bool countBytes) {
    TextCollector collector(findings, settings_.names);
    WindowedScan scan(collector, settings_.rules);
    std::optional<deep::PlainViews> views;
    if (format) views.emplace([&scan](std::string_view window) { return scan.Feed(window); }, decoded);
    WindowReader reader(file, buffer_, settings_.windowSize);
    std::uint64_t pieceStart = 0;
    std::string_view window;
    for (;;) {
      int errorNumber = 0;
      const WindowReader::Next next = reader.Read(window, errorNumber);
      FirstBytesRead(static_cast<std::int64_t>(window.size()));
      if (next == WindowReader::Next::End) break;
      if (next == WindowReader::Next::Failed) {
        if (const auto end = EndAfter(turn.Ask(ReadFailure{path, errorNumber}))) {
          findings.end = *end;
          return false;
        }
        continue;
      }
      if (views) {
        views->Feed(window);
      } else {
        scan.Feed(window);
      }
      if (countBytes) findings.bytes += window.size();
      // A stream whose writer paused (tail -f, a slow pipe): what it gave so far goes on now,
      // not only when the stream ends.
      const bool streamPaused = file.IsStream() && window.size() < settings_.windowSize &&
                                (!findings.addresses.Empty() || !findings.notices.empty());
      if (reader.Offset() - pieceStart >= settings_.pieceBytes || streamPaused) {
        // What was scanned so far goes on while the rest is read; an address still waiting at
        // the window's edge belongs to the next piece.
        findings.hasAtSign = findings.hasAtSign || scan.SawAtSign();
        findings.last = false;
        if (!turn.HandOn(findings)) return false;
        findings.Clear();
        pieceStart = reader.Offset();
      }
    }
    if (views) views->Finish();
    scan.Finish();
    findings.hasAtSign = findings.hasAtSign || scan.SawAtSign();
    return true;
  };
  // A container's raw bytes are scanned only when its decoding did not stand in for them.
  const bool container = format && deep::IsContainer(*format);
  const bool rawFirst = (!format || deep::ScansRawBytes(*format)) && !container;
  if (rawFirst) {
    if (!scanRaw(true)) return;
  } else {
    findings.bytes = file.SizeHint();
  }

  if (format && *format != deep::Format::Plain && !decoded.Stopped()) {
    for (;;) {
      FileBytes bytes(file);
      const int errorNumber = deep::Decode(*format, bytes, decoded, settings_.deepLimits);
      if (errorNumber == 0 || decoded.Stopped()) break;
      // What was decoded before the failure stays; a retry decodes the file again.
      if (const auto end = EndAfter(turn.Ask(ReadFailure{path, errorNumber}))) {
        findings.end = *end;
        return;
      }
    }
  }
  // A container whose decoding did not stand in for its raw bytes, and a mail or compound file
  // whose decoding helper gave up halfway: the raw bytes are scanned as a plain file's are.
  if (!rawFirst && !decoded.Stopped() && ((container && !decoded.DecodedWhole()) || decoded.DecoderFailed()) &&
      !scanRaw(false)) {
    return;
  }
  decoded.EndFile();
  findings.hasAtSign = findings.hasAtSign || decoded.SawAtSign();
}

}  // namespace quorvex
