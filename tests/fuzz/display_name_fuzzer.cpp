// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The display name read around an address in any text: nothing outside the text is read (the
// text is a copy of exactly its length, so a sanitizer sees any step past it), and a name is
// at most kMostNameBytes long, holds no "@", no line break and no blank at either end.
//
// Input: two bytes giving the run's start and length (modulo the text's size), then the text.
#include <string>
#include <string_view>
#include <vector>

#include "extraction/display_name.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

using quorvex::fuzz::Broken;
using quorvex::fuzz::FuzzInput;
using quorvex::testing::EscapeBytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t start = input.Byte();
  const std::size_t length = input.Byte() % 64;
  const std::string_view rest = input.Rest();
  const std::vector<char> copy(rest.begin(), rest.end());  // exactly as long as the text
  const std::string_view text(copy.data(), copy.size());
  const std::size_t begin = text.empty() ? 0 : start % (text.size() + 1);
  const std::size_t end = std::min(text.size(), begin + length);
  std::string scratch;
  const std::string_view name = quorvex::DisplayNameAt(text, begin, end, scratch);
  if (name.size() > quorvex::kMostNameBytes) Broken("a name longer than the cap: " + EscapeBytes(std::string(name)));
  if (name.find_first_of("@\r\n") != std::string_view::npos) Broken("a name with @ or a line break: " + EscapeBytes(std::string(name)));
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t')) {
    Broken("a name with a blank at its end: " + EscapeBytes(std::string(name)));
  }
  return 0;
}
