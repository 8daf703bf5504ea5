// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Sniff and the decoders on any bytes, run in this process as the decoding helper runs them
// (DecodeHere): what Sniff says, and then the bytes forced through each decoder of one family
// (QUORVEX_FUZZ_FAMILY picks archives, mail, PDF, UTF-16 or compound files), read in pieces of
// any size. Nothing may crash, leak or break the sink's contract, and a source that never
// fails must never make the decoders report a read failure.
//
// Input: one byte (bits 0-1 which format of the family, bits 2-7 the read piece size less
// one, times 61), then the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deep/decode_here.h"
#include "deep/deep_search.h"
#include "deep_sink_checks.h"
#include "fuzz_input.h"

namespace {

using quorvex::deep::Format;

class PieceSource : public quorvex::deep::ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int&) override {
    const std::size_t n = std::min({room, piece_, bytes_.size()});
    std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

std::vector<Format> Family() {
#if QUORVEX_FUZZ_FAMILY == 1
  return {Format::Archive, Format::Compressed, Format::OfficeOpenXml, Format::OpenDocument};
#elif QUORVEX_FUZZ_FAMILY == 2
  return {Format::Mail, Format::Mbox};
#elif QUORVEX_FUZZ_FAMILY == 3
  return {Format::Pdf};
#elif QUORVEX_FUZZ_FAMILY == 5
  return {Format::Compound};
#else
  return {Format::Utf16};
#endif
}

void DecodeChecked(Format format, std::string_view bytes, std::size_t piece) {
  quorvex::deep::Limits limits;
  limits.decodedBytesPerFile = 4 << 20;
  limits.depth = 6;
  limits.membersPerContainer = 1000;
  quorvex::fuzz::CheckingSink sink(limits.decodedBytesPerFile);
  PieceSource source(bytes, piece);
  const int error = quorvex::deep::DecodeHere(format, source, sink, limits);
  if (error != 0) quorvex::fuzz::Broken("Decode reported read failure " + std::to_string(error) + " on memory");
  sink.Done();
}

}  // namespace

#if QUORVEX_FUZZ_FAMILY == 5
// libgsf loses a directory entry of a few dozen bytes inside gsf_infile_msole_new when a
// compound file's directory is broken in certain ways (valgrind shows the whole stack): its
// leak, bounded per file, not ours. The fuzzer's stacks end in GLib's allocator, which is
// all a suppression can name; the sanitizer runs of the tests pass over GLib's the same way
// (tests/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib\n"; }
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::uint8_t switches = input.Byte();
  const std::string_view bytes = input.Rest();
  const std::size_t piece = 1 + static_cast<std::size_t>(switches >> 2) * 61;

  const Format sniffed = quorvex::deep::Sniff(bytes.substr(0, quorvex::deep::kSniffBytes));
  DecodeChecked(sniffed, bytes, piece);
  const std::vector<Format> family = Family();
  const Format forced = family[(switches & 3) % family.size()];
  if (forced != sniffed) DecodeChecked(forced, bytes, piece);
  return 0;
}
