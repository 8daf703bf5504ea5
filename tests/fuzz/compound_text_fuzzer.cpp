// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The readers of a compound file's streams on any bytes: an Excel workbook stream and a
// compressed RTF body. Nothing may crash, and neither may make more of a stream than its
// bytes allow: a workbook's texts are never longer than the stream, an RTF body never longer
// than its cap.
//
// Input: one byte (bit 0: workbook or RTF; the rest, times 97, the RTF cap), then the stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "deep/compressed_rtf.h"
#include "deep/workbook_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::uint8_t switches = input.Byte();
  const std::string_view stream = input.Rest();
  if ((switches & 1) == 0) {
    const quorvex::deep::WorkbookText text = quorvex::deep::ReadWorkbookText(stream);
    if (text.strings.size() > stream.size()) {
      quorvex::fuzz::Broken("workbook strings longer than the stream: " + std::to_string(text.strings.size()));
    }
    if (text.otherRecords.size() > stream.size()) quorvex::fuzz::Broken("other records longer than the stream");
    if (text.notBiff8 && !(text.strings.empty() && text.otherRecords.empty())) {
      quorvex::fuzz::Broken("text from a stream that is no BIFF8 workbook");
    }
    return 0;
  }
  const std::uint64_t cap = static_cast<std::uint64_t>(switches >> 1) * 97;
  const std::optional<std::string> rtf = quorvex::deep::DecompressRtf(stream, cap);
  if (rtf && rtf->size() > cap) quorvex::fuzz::Broken("RTF longer than its cap: " + std::to_string(rtf->size()));
  return 0;
}
