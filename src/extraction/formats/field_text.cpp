// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/formats/field_text.h"

#include "util/utf8.h"
#include "util/visible_bytes.h"

namespace quorvex::formats {
namespace {

void AppendHex4(std::string& out, unsigned value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0x0fU]);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out.push_back('"');
  for (std::size_t at = 0; at < bytes.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(bytes, at);
    if (!decoded.valid) {
      AppendHex4(out, 0xdc00U + static_cast<unsigned char>(bytes[at]));
      ++at;
      continue;
    }
    const std::string_view sequence = bytes.substr(at, decoded.length);
    at += decoded.length;
    switch (decoded.codePoint) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (decoded.codePoint < 0x20) {
          AppendHex4(out, static_cast<unsigned>(decoded.codePoint));
        } else {
          out.append(sequence);
        }
    }
  }
  out.push_back('"');
}

void AppendValidUtf8(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(bytes, at);
    if (decoded.valid) {
      out.append(bytes.substr(at, decoded.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += decoded.length;
  }
}

std::string SourceTail(std::string_view path, std::string_view member) {
  std::string tail = "\t";
  tail += VisibleBytes(path);
  if (!member.empty()) {
    tail.push_back('\t');
    tail += VisibleBytes(member);
  }
  return tail;
}

}  // namespace quorvex::formats
