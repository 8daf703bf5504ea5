// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// FormatMessageText on any template and values: no crash, and the result never longer than
// the template plus every value once for each placeholder that could stand for it.
//
// Input: a byte giving the number of values (0 to 12; more than ten must be ignored), each
// value as a length byte and its bytes, then the template.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_input.h"
#include "reference_scanner.h"
#include "util/message_text.h"

namespace {

using quorvex::fuzz::Broken;
using quorvex::testing::EscapeBytes;

constexpr std::size_t kMostValues = 12;
using Values = std::array<std::string_view, kMostValues>;

// FormatMessageText takes its values as a braced list; this builds one of each length.
template <std::size_t... I>
std::string FormatWithFirst(std::string_view messageTemplate, const Values& values, std::index_sequence<I...>) {
  return quorvex::FormatMessageText(messageTemplate, {values[I]...});
}

template <std::size_t... N>
std::string FormatWithCount(std::string_view messageTemplate, const Values& values, std::size_t count,
                            std::index_sequence<N...>) {
  std::string result;
  ((count == N ? (result = FormatWithFirst(messageTemplate, values, std::make_index_sequence<N>{}), 0) : 0), ...);
  return result;
}

std::string Format(std::string_view messageTemplate, const Values& values, std::size_t count) {
  return FormatWithCount(messageTemplate, values, count, std::make_index_sequence<kMostValues + 1>{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::size_t count = input.Byte() % (kMostValues + 1);
  Values values{};
  for (std::size_t i = 0; i < count; ++i) values[i] = input.Piece(40);
  const std::string_view messageTemplate = input.Rest();

  const std::string result = Format(messageTemplate, values, count);

  // Every placeholder in the decoded text begins with a "%" that stood in the template, and
  // each takes at most the longest of the ten usable values.
  const auto percents = static_cast<std::size_t>(std::count(messageTemplate.begin(), messageTemplate.end(), '%'));
  std::size_t longest = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 10); ++i) longest = std::max(longest, values[i].size());
  if (result.size() > messageTemplate.size() + percents * longest) {
    Broken("result of " + std::to_string(result.size()) + " bytes from the template " + EscapeBytes(messageTemplate) +
           " with " + std::to_string(percents) + " percent signs and values of at most " +
           std::to_string(longest) + " bytes");
  }

  if (percents == 0 && result != quorvex::DecodeEscapes(messageTemplate)) {
    Broken("values changed a template without placeholders: " + EscapeBytes(messageTemplate));
  }
  if (percents == 0 && messageTemplate.find('\\') == std::string_view::npos && result != messageTemplate) {
    Broken("a plain template came back changed: " + EscapeBytes(messageTemplate) + " gave " + EscapeBytes(result));
  }
  // Values past the tenth have no placeholder to go to.
  if (count > 10 && result != Format(messageTemplate, values, 10)) {
    Broken("an eleventh value changed the result of " + EscapeBytes(messageTemplate));
  }
  return 0;
}
