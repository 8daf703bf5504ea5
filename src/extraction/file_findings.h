// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What reading and scanning one file ahead of its turn found out, before the filters and
// before the file is counted: the per-file steps happen only at the file's turn.
#include <cstdint>
#include <string>
#include <string_view>

#include "extraction/scanner.h"

namespace quorvex {

struct FileFindings {
  int errorNumber = 0;    // the read failed
  bool hasAtSign = false;
  bool deferred = false;  // too big to read ahead: read in windows at its turn
  std::uint64_t bytes = 0;
  // The addresses that fit the shape rules, in order, each followed by '\n' (which no
  // address holds): one block instead of a string per address.
  std::string addresses;

  // Calls take(address) for each, in order, until it returns false; false then.
  template <typename Take>
  bool ForEachAddress(Take&& take) const {
    std::string_view rest = addresses;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (!take(rest.substr(0, end))) return false;
      rest.remove_prefix(end + 1);
    }
    return true;
  }
};

// Collects what ScanText hands over into FileFindings::addresses.
class FindingsSink final : public AddressSink {
 public:
  explicit FindingsSink(std::string& into) : into_(into) {}
  bool Take(std::string_view address) override {
    into_.append(address);
    into_.push_back('\n');
    return true;
  }

 private:
  std::string& into_;
};

}  // namespace quorvex
