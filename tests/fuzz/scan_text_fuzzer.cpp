// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The fast scanner against the plain one written straight from the rules: any difference in
// the addresses found, their order or the number of "@" examined aborts. The same text fed in
// windows (as big files are read) must give the same addresses too, under the classic rules
// and under today's (which have no reference, but must give in windows what they give whole,
// and only addresses that are folded already and keep to their length limits).
//
// Input: one byte of switches (bit 2 a sink that stops early, bits 3 to 7 the window size less
// one), then the file's bytes. The filters are applied at a file's turn, not by the scan.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_letters.h"
#include "extraction/scanner.h"
#include "extraction/windowed_scan.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::testing::EscapeBytes;

// Takes addresses until it has limit of them, then asks the scan to stop.
class CollectingSink : public quorvex::AddressSink {
 public:
  explicit CollectingSink(std::size_t limit) : limit_(limit) {}
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return addresses.size() < limit_;
  }
  std::vector<std::string> addresses;

 private:
  std::size_t limit_;
};

// Each window in a buffer of exactly its size, so a read past a window's end is caught.
std::vector<std::string> ScanInWindows(std::string_view text, std::size_t window,
                                       quorvex::AddressRules rules = quorvex::AddressRules::Classic) {
  CollectingSink sink(SIZE_MAX);
  quorvex::WindowedScan scan(sink, rules);
  for (std::size_t offset = 0; offset < text.size(); offset += window) {
    const std::vector<char> piece(text.begin() + static_cast<std::ptrdiff_t>(offset),
                                  text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), offset + window)));
    scan.Feed(std::string_view(piece.data(), piece.size()));
  }
  scan.Finish();
  return sink.addresses;
}

std::string Listed(const std::vector<std::string>& addresses) {
  std::string out = "[";
  for (const std::string& address : addresses) out += EscapeBytes(address) + " ";
  return out + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::uint8_t switches = input.Byte();
  // The text stays in libFuzzer's buffer of exactly its size, so a read past its end is
  // caught by AddressSanitizer.
  const std::string_view text = input.Rest();

  const quorvex::testing::ReferenceScanResult expected = quorvex::testing::ReferenceScan(text, {});

  CollectingSink whole(SIZE_MAX);
  const quorvex::ScanSummary summary = quorvex::ScanText(text, whole);
  if (whole.addresses != expected.addresses || summary.atSigns != expected.atSigns ||
      summary.addresses != expected.addresses.size() || summary.stopped) {
    quorvex::fuzz::Broken("ScanText differs from the reference on " + EscapeBytes(text) +
                          "\n  reference: " + Listed(expected.addresses) + " after " +
                          std::to_string(expected.atSigns) + " @\n  scanner:   " + Listed(whole.addresses) +
                          " after " + std::to_string(summary.atSigns) + " @");
  }

  const std::size_t window = 1 + (switches >> 3);
  const std::vector<std::string> windowed = ScanInWindows(text, window);
  if (windowed != expected.addresses) {
    quorvex::fuzz::Broken("windows of " + std::to_string(window) + " bytes differ from the reference on " +
                          EscapeBytes(text) + "\n  reference: " + Listed(expected.addresses) +
                          "\n  windowed:  " + Listed(windowed));
  }

  CollectingSink today(SIZE_MAX);
  quorvex::ScanText(text, today, quorvex::AddressRules::Today);
  const std::vector<std::string> todayWindowed = ScanInWindows(text, window, quorvex::AddressRules::Today);
  if (todayWindowed != today.addresses) {
    quorvex::fuzz::Broken("today's rules in windows of " + std::to_string(window) + " bytes differ from the whole text " +
                          EscapeBytes(text) + "\n  whole:    " + Listed(today.addresses) +
                          "\n  windowed: " + Listed(todayWindowed));
  }
  for (const std::string& address : today.addresses) {
    std::string folded = address;
    quorvex::FoldAddressText(folded);
    const std::size_t at = address.find('@');
    if (folded != address || at == 0 || at > 64 || address.size() - at - 1 > 253) {
      quorvex::fuzz::Broken("today's rules found " + EscapeBytes(address) + " in " + EscapeBytes(text));
    }
  }

  // A text with no byte that ends a run, repeated well past the carry's bound, is scanned in
  // windows with the carry bounded: it must still give what the whole text gives.
  for (const quorvex::AddressRules rules : {quorvex::AddressRules::Classic, quorvex::AddressRules::Today}) {
    if (text.empty() || std::any_of(text.begin(), text.end(), [rules](char c) { return quorvex::IsCutByte(c, rules); })) {
      continue;
    }
    std::string endless;
    while (endless.size() < 3 * quorvex::WindowedScan::kLongestCarry) endless += text;
    CollectingSink endlessWhole(SIZE_MAX);
    quorvex::ScanText(endless, endlessWhole, rules);
    if (ScanInWindows(endless, window, rules) != endlessWhole.addresses) {
      quorvex::fuzz::Broken(std::string(rules == quorvex::AddressRules::Today ? "today's" : "the classic") +
                            " rules in windows of " + std::to_string(window) + " bytes differ from the whole text on " +
                            EscapeBytes(text) + " repeated to " + std::to_string(endless.size()) + " bytes");
    }
  }

  // A sink that has enough ends the scan right after the address it refused to go on from.
  if ((switches & 4) != 0 && !expected.addresses.empty()) {
    const std::size_t limit = (expected.addresses.size() + 1) / 2;
    CollectingSink early(limit);
    const quorvex::ScanSummary cut = quorvex::ScanText(text, early);
    const std::vector<std::string> prefix(expected.addresses.begin(),
                                          expected.addresses.begin() + static_cast<std::ptrdiff_t>(limit));
    if (!cut.stopped || early.addresses != prefix || cut.addresses != limit) {
      quorvex::fuzz::Broken("a sink stopping after " + std::to_string(limit) + " addresses got " +
                            Listed(early.addresses) + " from " + EscapeBytes(text));
    }
  }
  return 0;
}
