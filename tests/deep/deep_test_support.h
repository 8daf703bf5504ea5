// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the deep search tests share: a sink that records texts and notices, sources over bytes
// in memory, the addresses the real scanner finds in the recorded texts, and builders of
// archives and compressed streams through libarchive's writers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deep/deep_search.h"
#include "extraction/intake.h"

namespace quorvex::deep::testing {

using Chain = std::vector<std::string>;

struct RecordedText {
  Chain chain;
  std::string text;
};

// Records everything; checks the sink's contract (texts never nested, notices never inside a
// text) as it goes. stopAfterBytes: Text returns false once that many bytes came.
class RecordingSink : public TextSink {
 public:
  explicit RecordingSink(std::uint64_t stopAfterBytes = UINT64_MAX) : stopAfterBytes_(stopAfterBytes) {}

  void BeginText(std::span<const std::string> chain) override;
  bool Text(std::string_view window) override;
  void EndText() override;
  void Report(const Notice& notice) override;

  std::vector<RecordedText> texts;
  std::vector<Notice> notices;
  std::uint64_t bytes = 0;
  // Texts whose bytes are not kept (a bomb's gigabytes): only counted.
  bool keepText = true;

  // The addresses ScanText finds in each text, in order, without repeats.
  std::vector<std::string> Addresses() const;
  // The same for the texts at one chain.
  std::vector<std::string> AddressesAt(const Chain& chain) const;
  bool HasNotice(NoticeKind kind, const Chain& chain) const;
  bool HasNotice(NoticeKind kind) const;
  std::string Describe() const;

 private:
  std::uint64_t stopAfterBytes_;
  bool open_ = false;
};

// Bytes in memory handed out in pieces of at most `piece` bytes; a read fails with failErrno
// once failAfter bytes were given (never when failAfter is SIZE_MAX).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = 1 << 16, std::size_t failAfter = SIZE_MAX,
                        int failErrno = 0)
      : bytes_(bytes), piece_(piece), failAfter_(failAfter), failErrno_(failErrno) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int& errorNumber) override;
  std::size_t Given() const noexcept { return given_; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t failAfter_;
  int failErrno_;
  std::size_t given_ = 0;
};

// Bytes made on demand, never all at once: a file far bigger than memory.
class GeneratedSource : public ByteSource {
 public:
  // next(into, room) fills up to room bytes and returns how many; 0 at the end.
  explicit GeneratedSource(std::function<std::size_t(char*, std::size_t)> next) : next_(std::move(next)) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int&) override {
    const std::size_t got = next_(into, room);
    given += got;
    return static_cast<std::ptrdiff_t>(got);
  }
  std::uint64_t given = 0;

 private:
  std::function<std::size_t(char*, std::size_t)> next_;
};

struct Member {
  std::string name;
  std::string data;
  bool stored = false;  // zip: not compressed
};

struct ArchiveRecipe {
  int format;       // ARCHIVE_FORMAT_*
  int filter = 0;   // ARCHIVE_FILTER_* or 0
  std::string options;     // archive_write_set_options
  std::string passphrase;  // encrypts when not empty (with options choosing the cipher)
};

// An archive of the members, written by libarchive in memory.
std::string MakeArchive(const ArchiveRecipe& recipe, const std::vector<Member>& members);
std::string MakeZip(const std::vector<Member>& members);
// One compressed stream (gzip, bzip2, xz, zstd ...) of the bytes.
std::string Compress(int filter, std::string_view bytes);

// Office packages with the given XML text as their main part.
std::string MakeDocx(std::string_view documentXml);
std::string MakeOpenDocument(std::string_view mediaType, std::string_view contentXml);

std::string Base64(std::string_view bytes);

// A PDF of the objects numbered from 1 (the catalog first), with a cross-reference table
// whose offsets are counted, so Poppler reads it without repairs.
std::string AssemblePdf(const std::vector<std::string>& objects);

// An intake host that writes down every address with where it was found, and every notice;
// a read failure skips the file.
class SourceHost : public IntakeHost {
 public:
  std::vector<std::string> found;  // "address | path | member"
  std::vector<std::string> notices;

  bool Take(const IntakeEvent& event) override;
  ReadFailureAnswer AskReadFailure(const ReadFailure&) override { return ReadFailureAnswer::Skip; }

  bool Holds(const std::string& line) const;
  // Notices naming the path (quoted) and holding the words.
  std::size_t NoticesAbout(const std::string& path, const std::string& words) const;
};

// Decodes bytes of the given format (sniffed when nothing is given) into a fresh sink.
RecordingSink DecodeBytes(std::string_view bytes, const Limits& limits = {});
RecordingSink DecodeBytesAs(Format format, std::string_view bytes, const Limits& limits = {});

}  // namespace quorvex::deep::testing
