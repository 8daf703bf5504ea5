// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/visible_bytes.h"

#include "util/utf8.h"

namespace quorvex {
namespace {

void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\x";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0fU]);
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f); }

}  // namespace

std::string VisibleBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(bytes, at);
    const std::string_view sequence = bytes.substr(at, decoded.length);
    at += decoded.length;
    if (decoded.valid && !IsControl(decoded.codePoint)) {
      if (decoded.codePoint == '\\') out.push_back('\\');
      out.append(sequence);
      continue;
    }
    switch (decoded.valid ? decoded.codePoint : 0x80) {  // 0x80: never one of the short escapes
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        for (const char byte : sequence) AppendHexEscape(out, static_cast<unsigned char>(byte));
    }
  }
  return out;
}

}  // namespace quorvex
