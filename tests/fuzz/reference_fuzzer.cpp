// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The streaming reference decoder against a plain one written straight from the forms
// (numbers with leading zeros and an optional ";", HTML5's names, %40, other "%" escapes inside
// a mailto: or href link), in windows of any size.
//
// Input: one byte (the window size less one), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deep/html_entities.h"
#include "deep/reference_decoder.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::testing::EscapeBytes;

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

void Append(std::string& out, std::uint32_t code) {
  if (code == 0xAD || (code >= 0x200B && code <= 0x200D) || code == 0x2060 || code == 0xFEFF) return;
  quorvex::deep::AppendUtf8(out, code);
}

bool EndsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Lower(text[text.size() - word.size() + k]) != word[k]) return false;
  }
  return true;
}

// The link rule read straight: going back from the "%" over at most 512 bytes, "mailto:" or
// "href=" comes before anything that ends a link, or that is a quote right after "href=".
bool InLink(std::string_view text, std::size_t at) {
  const std::size_t from = at > 512 ? at - 512 : 0;
  for (std::size_t p = at; p > from; --p) {
    const std::string_view upTo = text.substr(0, p);
    const char c = upTo.back();
    if (c == ':' && EndsWithWord(upTo.substr(from), "mailto:")) return true;
    if (c == '=' && EndsWithWord(upTo.substr(from), "href=")) return true;
    if (std::string_view(" \t\n\r\f\"'<>", 10).find(c) != std::string_view::npos) {
      return (c == '"' || c == '\'') && EndsWithWord(upTo.substr(from, upTo.size() - 1 - from), "href=");
    }
  }
  return false;
}

// How many bytes at `at` form a reference, and what they stand for; 0 for none.
std::size_t Reference(std::string_view text, std::size_t at, std::string& decoded) {
  const std::string_view rest = text.substr(at);
  decoded.clear();
  if (rest.size() >= 3 && rest[0] == '%' && IsDigit(rest[1], true) && IsDigit(rest[2], true)) {
    const auto byte = static_cast<char>(std::stoi(std::string(rest.substr(1, 2)), nullptr, 16));
    if (byte != '@' && !InLink(text, at)) return 0;
    decoded.assign(1, byte);
    return 3;
  }
  if (rest.size() < 2 || rest[0] != '&') return 0;
  if (rest[1] == '#') {
    std::size_t i = 2;
    const bool hex = i < rest.size() && (rest[i] == 'x' || rest[i] == 'X');
    if (hex) ++i;
    const std::size_t digitsStart = i;
    while (i < rest.size() && IsDigit(rest[i], hex)) ++i;
    std::string_view digits = rest.substr(digitsStart, i - digitsStart);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 7) return 0;
    const unsigned long code = std::stoul(std::string(digits), nullptr, hex ? 16 : 10);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    Append(decoded, static_cast<std::uint32_t>(code));
    return i < rest.size() && rest[i] == ';' ? i + 1 : i;
  }
  // A name is at most 31 letters and digits; an old one may begin a longer word.
  std::size_t i = 1;
  while (i < rest.size() && i <= 31 && IsAlnum(rest[i])) ++i;
  const std::string_view name = rest.substr(1, i - 1);
  if (name.empty() || !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')) return 0;
  const bool terminated = i < rest.size() && rest[i] == ';';
  if (const auto entry = quorvex::deep::LookUpEntity(name, terminated)) {
    Append(decoded, entry->first);
    if (entry->second != 0) Append(decoded, entry->second);
    return terminated ? i + 1 : i;
  }
  for (std::size_t length = name.size() - 1; length >= 2; --length) {
    if (const auto entry = quorvex::deep::LookUpEntity(name.substr(0, length), false)) {
      Append(decoded, entry->first);
      decoded += name.substr(length);
      return i;
    }
  }
  return 0;
}

std::string PlainDecode(std::string_view text) {
  std::string out;
  std::string decoded;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Reference(text, i, decoded);
    if (length > 0) {
      out += decoded;
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::size_t window = 1 + input.Byte();
  const std::string_view text = input.Rest();
  const std::string expected = PlainDecode(text);

  std::string out;
  const quorvex::deep::ReferenceDecoder::Emit append = [&out](std::string_view piece) {
    if (piece.empty()) quorvex::fuzz::Broken("an empty piece");
    out.append(piece);
    return true;
  };
  quorvex::deep::ReferenceDecoder decoder;
  for (std::size_t offset = 0; offset < text.size(); offset += window) {
    const std::string copy(text.substr(offset, window));
    decoder.Feed(copy, append);
  }
  decoder.Finish(append);
  if (out != expected) {
    quorvex::fuzz::Broken("windows of " + std::to_string(window) + " on " + EscapeBytes(text) + "\n  expected: " +
                          EscapeBytes(expected) + "\n  decoded:  " + EscapeBytes(out));
  }
  return 0;
}
