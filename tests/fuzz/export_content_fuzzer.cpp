// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The saved list's content after any sequence of list operations: every address the list
// holds comes back as exactly one line ended by CR LF, nothing else stands in the file but
// the CSV header when asked for, and a sorted list saves in ascending order.
//
// Input: a series of operations, each an operation byte and its data: add one address, add
// a batch, switch sorting, delete marked rows, clear, or scan some bytes and add what they
// hold. Addresses are taken as given (capitals included) but never hold CR or LF, which no
// scan can produce.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_letters.h"
#include "extraction/address_list.h"
#include "extraction/list_export.h"
#include "extraction/scanner.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::fuzz::Broken;
using quorvex::testing::EscapeBytes;
using quorvex::fuzz::FuzzInput;

constexpr std::string_view kHeader = "E-Mail-Adresse\r\n";
constexpr int kMostOperations = 64;

std::string AddressFrom(FuzzInput& input) {
  std::string address(input.Piece(24));
  std::replace(address.begin(), address.end(), '\r', '#');
  std::replace(address.begin(), address.end(), '\n', '#');
  return address;
}

// The list keeps every address with its capitals folded, those beyond ASCII too.
std::string Lowered(std::string text) {
  quorvex::FoldAddressText(text);
  return text;
}

class Collector : public quorvex::AddressSink {
 public:
  bool Take(std::string_view address) override {
    found.emplace_back(address);
    return true;
  }
  std::vector<std::string> found;
};

void CheckContent(const quorvex::AddressList& list, const std::set<std::string>& held, bool csv) {
  const std::string content = quorvex::BuildListFileContent(list, csv);
  std::string_view rest = content;
  if (csv) {
    if (rest.substr(0, kHeader.size()) != kHeader) Broken("CSV content without its header: " + EscapeBytes(content));
    rest.remove_prefix(kHeader.size());
  }
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) Broken("content not ended by CR LF: " + EscapeBytes(content));
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  if (list.SortingOn() && !std::is_sorted(lines.begin(), lines.end())) {
    Broken("sorted list saved out of order: " + EscapeBytes(content));
  }
  std::sort(lines.begin(), lines.end());
  if (!std::equal(lines.begin(), lines.end(), held.begin(), held.end()) || lines.size() != list.RowCount()) {
    std::string expected;
    for (const std::string& address : held) expected += EscapeBytes(address) + " ";
    Broken("saved lines differ from the addresses held (" + expected + "): " + EscapeBytes(content));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  quorvex::AddressList list;
  std::set<std::string> held;  // what the list must hold, lower-cased

  for (int operation = 0; operation < kMostOperations && !input.Empty(); ++operation) {
    switch (input.Byte() % 6) {
      case 0: {
        const std::string address = AddressFrom(input);
        const bool isNew = held.insert(Lowered(address)).second;
        if (list.AddAddress(address) != isNew) Broken("AddAddress misjudged the repeat " + EscapeBytes(address));
        break;
      }
      case 1: {
        std::vector<std::string> batch(input.Byte() % 8);
        std::size_t fresh = 0;
        for (std::string& address : batch) {
          address = AddressFrom(input);
          if (held.insert(Lowered(address)).second) ++fresh;
        }
        if (list.AddAddresses(batch) != fresh) Broken("a batch added the wrong number");
        break;
      }
      case 2:
        list.SetSorting((input.Byte() & 1) != 0);
        break;
      case 3: {
        const std::uint8_t marks = input.Byte();
        const auto isMarked = [marks](std::size_t position) { return ((marks >> (position % 8)) & 1) != 0; };
        std::size_t expectedGone = 0;
        for (std::size_t position = 0; position < list.RowCount(); ++position) {
          if (isMarked(position)) {
            held.erase(std::string(list.RowText(position)));
            ++expectedGone;
          }
        }
        if (list.DeleteMarkedEntries(isMarked) != expectedGone) Broken("deleted a different number of rows");
        break;
      }
      case 4:
        list.Clear();
        held.clear();
        break;
      case 5: {
        Collector collector;
        quorvex::ScanText(input.Piece(64), collector);
        for (const std::string& address : collector.found) held.insert(address);
        list.AddAddresses(collector.found);
        break;
      }
    }
  }
  CheckContent(list, held, false);
  CheckContent(list, held, true);
  return 0;
}
