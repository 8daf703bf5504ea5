// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// What names become in the command's messages and in a CSV cell, for any bytes: a message is
// one line of valid UTF-8 without a control character but tab (so none can speak to a
// terminal), with the names in it shown exactly as --with-source shows them; a CSV field reads
// back as RFC 4180 says to the very bytes given, an apostrophe in front where a spreadsheet
// would take them for a formula, and never begins a formula itself.
//
// Input: a path and a member name, each as a length byte and its bytes, then a message text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/message_line.h"
#include "deep/deep_search.h"
#include "extraction/deep_reading.h"
#include "extraction/list_export.h"
#include "fuzz_input.h"
#include "reference_scanner.h"
#include "util/messages.h"
#include "util/utf8.h"
#include "util/visible_bytes.h"

namespace {

using quorvex::fuzz::Broken;
using quorvex::testing::EscapeBytes;

bool BeginsFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void CheckLine(const std::string& line) {
  constexpr std::string_view kHead = "quorvex-scan: ";
  if (line.rfind(kHead, 0) != 0) Broken("message line without its head: " + EscapeBytes(line));
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) {
    Broken("message is not exactly one line: " + EscapeBytes(line));
  }
  const std::string_view body(line.data(), line.size() - 1);
  for (std::size_t at = 0; at < body.size();) {
    const quorvex::utf8::Decoded decoded = quorvex::utf8::DecodeAt(body, at);
    if (!decoded.valid) Broken("message line holds a byte that is not UTF-8: " + EscapeBytes(line));
    const char32_t c = decoded.codePoint;
    if ((c < 0x20 && c != '\t') || (c >= 0x7f && c <= 0x9f)) Broken("message line holds a control: " + EscapeBytes(line));
    at += decoded.length;
  }
}

void CheckCsvField(std::string_view field) {
  std::string written;
  quorvex::AppendCsvField(written, field);
  std::string cell;
  if (!written.empty() && written.front() == '"') {
    if (written.size() < 2 || written.back() != '"') Broken("CSV field opened but not closed: " + EscapeBytes(written));
    const std::string_view inner = std::string_view(written).substr(1, written.size() - 2);
    for (std::size_t at = 0; at < inner.size(); ++at) {
      if (inner[at] == '"') {
        if (at + 1 >= inner.size() || inner[at + 1] != '"') Broken("CSV field with a lone quote: " + EscapeBytes(written));
        ++at;
      }
      cell += inner[at];
    }
  } else {
    if (written.find_first_of(",\"\r\n") != std::string::npos) Broken("CSV field needs quotes: " + EscapeBytes(written));
    cell = written;
  }
  const std::string expected = BeginsFormula(field) ? "'" + std::string(field) : std::string(field);
  if (cell != expected) Broken("CSV field " + EscapeBytes(field) + " reads back as " + EscapeBytes(cell));
  if (BeginsFormula(cell)) Broken("CSV cell begins a formula: " + EscapeBytes(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::string path(input.Piece(64));
  const std::string member(input.Piece(64));
  const std::string text(input.Rest());

  CheckLine(quorvex::cli::MessageLine(text));
  CheckCsvField(path);
  CheckCsvField(member);
  CheckCsvField(text);

  // A notice names the place as --with-source does, and the line leaves that as it is.
  quorvex::deep::Notice notice{quorvex::deep::NoticeKind::Encrypted, {}, {}};
  if (!member.empty()) notice.chain.push_back(member);
  const std::string line = quorvex::cli::MessageLine(quorvex::DeepNoticeText(path, notice, {}));
  CheckLine(line);
  std::string place = quorvex::VisibleBytes(path);
  if (!member.empty()) place += std::string(quorvex::text::kMemberSeparator) + quorvex::VisibleBytes(member);
  if (line.find("'" + place + "'") == std::string::npos) {
    Broken("notice does not name " + EscapeBytes(place) + " as --with-source would: " + EscapeBytes(line));
  }
  return 0;
}
