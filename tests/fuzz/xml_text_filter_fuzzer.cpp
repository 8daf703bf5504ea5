// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The office XML filter on any bytes, fed whole and in windows: the same text and the same
// attribute values whatever the cuts; no attribute value longer than its cap.
//
// Input: one byte (the window size less one), then the XML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deep/xml_text_filter.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::deep::XmlTextFilter;
using quorvex::testing::EscapeBytes;

class Collect : public XmlTextFilter::Output {
 public:
  bool Text(std::string_view piece) override {
    if (piece.empty()) quorvex::fuzz::Broken("an empty text piece");
    text.append(piece);
    return true;
  }
  bool Attribute(std::string_view value) override {
    if (value.size() > XmlTextFilter::kMaxAttributeBytes) quorvex::fuzz::Broken("an attribute over its cap");
    attributes.emplace_back(value);
    return true;
  }
  std::string text;
  std::vector<std::string> attributes;
};

Collect Filter(std::string_view xml, std::size_t window) {
  Collect collect;
  XmlTextFilter filter(collect);
  for (std::size_t offset = 0; offset < xml.size(); offset += window) {
    const std::string copy(xml.substr(offset, window));
    filter.Feed(copy);
  }
  filter.Finish();
  return collect;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::size_t window = 1 + input.Byte();
  const std::string_view xml = input.Rest();
  const Collect whole = Filter(xml, xml.size() + 1);
  const Collect windowed = Filter(xml, window);
  if (whole.text != windowed.text || whole.attributes != windowed.attributes) {
    quorvex::fuzz::Broken("windows of " + std::to_string(window) + " differ on " + EscapeBytes(xml) +
                          "\n  whole:    " + EscapeBytes(whole.text) + "\n  windowed: " + EscapeBytes(windowed.text));
  }
  return 0;
}
