// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/message_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvex {

namespace {

constexpr std::size_t kMaxValues = 10;

// The character written for "\x"; anything not listed stands for itself.
char EscapedCharacter(char afterBackslash) {
  switch (afterBackslash) {
    case 'T':
    case 't':
      return '\t';
    case 'N':
    case 'n':
      return '\r';  // carriage return alone: the message display breaks lines on it
    case 'L':
    case 'l':
      return '\n';
    case 'H':
    case 'h':
      return '"';
    default:
      return afterBackslash;
  }
}

bool IsDigitOneToNine(char c) { return c >= '1' && c <= '9'; }

}  // namespace

std::string DecodeEscapes(std::string_view messageTemplate) {
  std::string decoded;
  decoded.reserve(messageTemplate.size());
  for (std::size_t i = 0; i < messageTemplate.size(); ++i) {
    const char c = messageTemplate[i];
    if (c != '\\') {
      decoded.push_back(c);
      continue;
    }
    // A backslash at the very end has nothing to escape and is dropped.
    if (i + 1 == messageTemplate.size()) break;
    decoded.push_back(EscapedCharacter(messageTemplate[++i]));
  }
  return decoded;
}

std::string FillPlaceholders(std::string_view decoded, std::span<const std::string_view> values) {
  const auto valueFor = [&values](std::size_t number) -> std::string_view {
    return number <= values.size() ? values[number - 1] : std::string_view{};
  };

  std::string filled;
  filled.reserve(decoded.size());
  std::size_t i = 0;
  while (i < decoded.size()) {
    const char c = decoded[i];
    if (c == '%' && i + 1 < decoded.size() && IsDigitOneToNine(decoded[i + 1])) {
      // "%10" wins over "%1" followed by a literal 0.
      if (decoded[i + 1] == '1' && i + 2 < decoded.size() && decoded[i + 2] == '0') {
        filled.append(valueFor(10));
        i += 3;
      } else {
        filled.append(valueFor(static_cast<std::size_t>(decoded[i + 1] - '0')));
        i += 2;
      }
      continue;
    }
    filled.push_back(c);
    ++i;
  }
  return filled;
}

std::string FormatMessageText(std::string_view messageTemplate,
                              std::initializer_list<std::string_view> values) {
  std::array<std::string_view, kMaxValues> used{};
  const std::size_t count = std::min(values.size(), kMaxValues);
  std::copy_n(values.begin(), count, used.begin());
  return FillPlaceholders(DecodeEscapes(messageTemplate),
                          std::span<const std::string_view>(used.data(), count));
}

}  // namespace quorvex
