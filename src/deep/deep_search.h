// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Deep search: the texts hidden in compressed, packed and encoded files, decoded so that the
// reader can scan them like any other text.
//
// The reader sniffs a file's format from its first bytes, scans its raw bytes through
// PlainViews (unless the format is a mail, whose decoded text replaces the raw bytes) and hands
// the file to Decode, which pushes every decoded text into a TextSink. Nothing decoded is
// written to disk and nothing decoded is held whole: decoders stream in windows, and every
// limit reached is reported as a Notice while decoding goes on with the next member.
//
// Decode and PlainViews may run on several threads at once for different files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::deep {

struct Limits {
  // All decoded text of one top-level file together; reaching it ends that file's decoding.
  std::uint64_t decodedBytesPerFile = std::uint64_t{2} << 30;
  // Containers inside containers: the file itself is level 1; a compression layer counts.
  unsigned depth = 10;
  // Entries of one container; the rest of that container is passed over.
  std::uint64_t membersPerContainer = 100'000;
  // Decoded bytes per stored byte of a member (and of a container's compressed stream), checked
  // once it has produced more than kRatioCheckAfterBytes; the rest of that member is passed over.
  std::uint64_t compressionRatio = 200;
  // Wall-clock seconds the decoding helper may take for one top-level file, counted while the
  // reader waits for it; then it is killed and replaced, and the file ends with TimeLimit.
  std::uint32_t secondsPerFile = 30;
  // Address space of a decoding helper; a file that needs more ends with MemoryLimit.
  std::uint64_t helperMemoryBytes = std::uint64_t{1} << 30;
};

// A member or stream produces this much before its ratio is judged, so that a short, highly
// redundant text (a page of blanks) is never cut.
inline constexpr std::uint64_t kRatioCheckAfterBytes = std::uint64_t{16} << 20;

// Formats whose decoders need random access (PDF, 7-Zip) hold the file's own bytes in memory up
// to this many; a bigger one is reported as HeldBytesLimit and passed over.
inline constexpr std::uint64_t kHeldBytesLimit = std::uint64_t{256} << 20;

// How deep the mail parser nests multiparts; what lies deeper it keeps as one text.
inline constexpr unsigned kMailNestingLimit = 1024;

enum class NoticeKind {
  DecodedBytesLimit,  // Limits::decodedBytesPerFile reached: the file's decoding ends
  DepthLimit,         // a container nested deeper than Limits::depth was not opened
  MembersLimit,       // a container had more entries than Limits::membersPerContainer
  RatioLimit,         // a member decoded far more than it stored
  Encrypted,          // a member or document needs a password; none is ever asked for
  Broken,             // a container or document ends or breaks early; what came before stays
  HeldBytesLimit,     // a PDF or 7-Zip archive too big to be held for random access
  DecodersMissing,    // no decoding helper could be started (detail says why): nothing decoded
  HeldBytesPart,      // a mail message bigger than kHeldBytesLimit: that much of it was decoded,
                      // the rest is handed on as it stands
  NestingLimit,       // multiparts nested deeper than kMailNestingLimit: the rest is handed on
                      // as it stands
  TimeLimit,          // the helper took longer than Limits::secondsPerFile: the file's decoding ends
  MemoryLimit,        // the helper ran out of Limits::helperMemoryBytes: the file's decoding ends
  DecoderCrashed,     // the helper died or spoke nonsense: the file's decoding ends
};

struct Notice {
  NoticeKind kind;
  // Where: the member names from the outermost container inward, down to the member or
  // container concerned (empty for the file itself).
  std::vector<std::string> chain;
  // DecodersMissing: what failed, in the system's words.
  std::string detail;
};

// Pull: the bytes of the top-level file from its start.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to room bytes into `into`; 0 at the end; -1 on a read failure (then errorNumber holds
  // errno).
  virtual std::ptrdiff_t Read(char* into, std::size_t room, int& errorNumber) = 0;
};

// Push: decoded texts, one after the other, never interleaved or nested. Every BeginText is
// followed by exactly one EndText, also when Text asked to stop. Notices arrive between texts,
// never inside one.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // A new text begins; chain: member names from the outermost container inward (empty for a
  // text of the file itself, e.g. a mail's parts or a PDF's pages or a UTF-16 transcription).
  // A mail's attachment that carries a file name counts as a member of that name.
  virtual void BeginText(std::span<const std::string> chain) = 0;
  // The next window of the current text; returning false stops decoding of the whole file at
  // once.
  virtual bool Text(std::string_view window) = 0;
  virtual void EndText() = 0;
  virtual void Report(const Notice& notice) = 0;
  // Asked every few tenths of a second while a decoder works without giving anything: false
  // ends the file's decoding at once, as a false from Text does (the intake is ending).
  virtual bool KeepGoing() { return true; }
};

enum class Format { Plain, Mail, Mbox, Archive, Compressed, OfficeOpenXml, OpenDocument, Pdf, Utf16, Compound };

// How many first bytes Sniff wants to see (fewer when the file is shorter).
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// From the first bytes of a file (the first kSniffBytes, or the whole file if smaller); never
// from its name.
Format Sniff(std::string_view head);
// Sniff without its last guess, UTF-16 text: never Utf16, and Plain where Sniff would guess it.
// It looks only at magic numbers and a mail's first lines, so it is cheap enough for every file.
Format SniffContainer(std::string_view head);

// Whether the reader still scans the file's raw bytes: true for all but Mail, Mbox and
// Compound, whose decoded texts replace them.
bool ScansRawBytes(Format format);
// Archives, compressed streams and office packages: decoded whole (no notice), their members
// and member names stand in for the raw bytes, where a stored member's data follows its name
// directly and the two would be read as one. One that is not decoded whole falls back to its
// raw bytes, so that nothing is lost.
bool IsContainer(Format format);

// Hands every decoded text of the file to sink (containers recursively, subject to limits).
// Reads source from the file's start. A read failure of source ends decoding; the function
// reports it by returning the errno (0 = no read failure). Never throws for bad input;
// std::bad_alloc may pass. Plain gives no texts (the reader scans its raw bytes).
//
// The decoders that need GMime, libarchive, libgsf and Poppler run in a helper process of their own
// (decode_helper.h), one per thread that decodes at once, kept for the next file: a decoder
// that crashes, spins or balloons on a hostile file costs that file's decoding, never the
// program. What the helper gave before is kept; its end is one notice (TimeLimit, MemoryLimit,
// DecoderCrashed). Without a helper, Decode reports DecodersMissing and decodes nothing.
int Decode(Format format, ByteSource& source, TextSink& sink, const Limits& limits);

class ReferenceDecoder;
class Utf16RunFinder;

// The plain bytes of any file under deep search, fed in windows as the reader reads them:
// turns character references (&#64; &#x6D; &commat; &amp; ...) and "%" escapes (%40, and
// any inside a mailto: or href link) into what they stand for on the way (calls main with
// the text to scan in place of the raw bytes, in order; its windows may differ in size from
// the input) and hands the UTF-16LE runs around an "@" that it finds to runs as separate
// texts (chain empty). A window without a reference start ("&#", "&" and a letter, "%" and a
// hex digit) and without a 0x40 0x00 / 0x00 0x40 pair passes through to main as the same
// string_view, without copying.
class PlainViews {
 public:
  PlainViews(std::function<bool(std::string_view)> main, TextSink& runs);
  ~PlainViews();
  PlainViews(const PlainViews&) = delete;
  PlainViews& operator=(const PlainViews&) = delete;

  // False once main or runs asked to stop; nothing is passed on after that.
  bool Feed(std::string_view window);
  // The end of the bytes: what was held back for the next window is passed on.
  bool Finish();

 private:
  std::function<bool(std::string_view)> main_;
  std::unique_ptr<ReferenceDecoder> references_;
  std::unique_ptr<Utf16RunFinder> runs_;
  bool stopped_ = false;
};

}  // namespace quorvex::deep
