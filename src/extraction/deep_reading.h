// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the reader needs to take deep search's texts in: a sink that scans every decoded text
// on its own, tagging its addresses with the member they were found in, the file's bytes as a
// source for the decoders, and the German words for a limit that was reached.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "deep/deep_search.h"
#include "extraction/file_findings.h"
#include "extraction/windowed_scan.h"
#include "util/readable_file.h"

namespace quorvex {

// Notices about one file that are shown one by one; the rest are counted.
inline constexpr std::uint64_t kDeepNoticesShownPerFile = 20;

// Collects the shape-rule addresses of a text that arrives in windows into a batch, each tagged
// with the member the text belongs to.
class TextCollector final : public AddressSink {
 public:
  // names: each address's display name is looked for and kept with it.
  explicit TextCollector(FileFindings& findings, bool names = false) : findings_(findings) { wantsNames = names; }
  void SetMember(AddressBatch::Member member) noexcept { member_ = member; }
  bool Take(std::string_view address) override {
    findings_.addresses.Append(address, member_);
    return true;
  }
  bool TakeNamed(std::string_view address, std::string_view name) override {
    findings_.addresses.Append(address, member_, name);
    return true;
  }

 private:
  FileFindings& findings_;
  AddressBatch::Member member_ = AddressBatch::kFileItself;
};

// Scans every text deep search decodes, each one on its own so that nothing joins across two
// of them, and writes each notice down as a finished German text: the first
// kDeepNoticesShownPerFile of a file, then only their number. A big file's findings go on
// in pieces, through handOn, while decoding goes on.
class DecodedTextScanner final : public deep::TextSink {
 public:
  // handOn: hands the findings so far on as a piece (the last field already false); false when
  // the intake is ending.
  // keepGoing: false once the intake is ending, asked while a decoder works.
  DecodedTextScanner(std::string_view path, FileFindings& findings, const deep::Limits& limits,
                     std::uint64_t pieceBytes, std::function<bool()> handOn,
                     AddressRules rules = AddressRules::Classic, std::function<bool()> keepGoing = {});

  // Each address's display name is looked for and kept with it.
  void SetNames(bool names) noexcept { collector_.wantsNames = names; }

  void BeginText(std::span<const std::string> chain) override;
  bool Text(std::string_view window) override;
  void EndText() override;
  void Report(const deep::Notice& notice) override;
  bool KeepGoing() override { return !keepGoing_ || keepGoing_(); }
  // The file is done: the notices that were counted rather than kept become one line.
  void EndFile();

  bool SawAtSign() const noexcept { return sawAtSign_; }
  bool Stopped() const noexcept { return stopped_; }
  // Decoding handed on texts and reported nothing: no member was passed over or cut short.
  bool DecodedWhole() const noexcept { return sawText_ && noticesShown_ == 0; }
  // The decoding helper ended before the file did (time, memory, a crash).
  bool DecoderFailed() const noexcept { return decoderFailed_; }

 private:
  // The member numbered for the current text in the findings' batch.
  void NumberMember();

  std::string_view path_;
  FileFindings& findings_;
  const deep::Limits& limits_;
  std::uint64_t pieceBytes_;
  std::function<bool()> handOn_;
  std::function<bool()> keepGoing_;
  std::string chain_;  // of the current text, joined for showing
  TextCollector collector_;
  AddressRules rules_;
  std::optional<WindowedScan> scan_;
  std::uint64_t sinceHandOn_ = 0;
  // A file of a hundred thousand encrypted members would otherwise keep a notice for each.
  std::uint64_t noticesShown_ = 0;
  std::uint64_t noticesCounted_ = 0;
  bool sawAtSign_ = false;
  bool sawText_ = false;
  bool stopped_ = false;
  bool decoderFailed_ = false;
};

// The bytes of a file held in memory.
class MemoryBytes final : public deep::ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : rest_(bytes) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int& errorNumber) override;

 private:
  std::string_view rest_;
};

// The bytes of an open file from its start, as far as it reached when it was opened.
class FileBytes final : public deep::ByteSource {
 public:
  explicit FileBytes(ReadableFile& file) : file_(file) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int& errorNumber) override;

 private:
  ReadableFile& file_;
  std::uint64_t offset_ = 0;
};

// Whether a mail's bytes hold anything that only decoding shows: an encoded word ("=?") or a
// part sent in base64 or quoted-printable. A mail without either is scanned as it stands,
// which finds the same addresses far faster. Fed in windows; finds what straddles two.
class MailEncodingLook {
 public:
  void Feed(std::string_view window);
  bool Found() const noexcept { return found_; }

 private:
  std::string carry_;  // the end of the last window
  bool found_ = false;
};

// "Tiefensuche: 'archiv.zip › teil.zip' ist verschlüsselt und wird übergangen."
std::string DeepNoticeText(std::string_view path, const deep::Notice& notice, const deep::Limits& limits);

}  // namespace quorvex
