// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Finding addresses in a text's bytes.
#include <cstddef>
#include <string_view>

#include "extraction/address_rules.h"

namespace quorvex {

// Receives each address that the rules accept, lower-case, in the order the scan finds them,
// repeats included. The text filters and the block list are no business of the scan: they are
// applied once, at a file's turn (FileTurn::Take). Returning false stops the scan at once.
class AddressSink {
 public:
  virtual ~AddressSink() = default;
  virtual bool Take(std::string_view address) = 0;
  // Asked for names, the scan reads the display name written with each address
  // (DisplayNameAt) and hands both to TakeNamed; otherwise it looks for none.
  virtual bool TakeNamed(std::string_view address, std::string_view /*name*/) { return Take(address); }
  bool wantsNames = false;
};

struct ScanSummary {
  std::size_t atSigns = 0;    // "@" examined
  std::size_t addresses = 0;  // handed to the sink
  bool stopped = false;       // the sink asked to stop
};

// Scans the bytes from "@" to "@" as the rules define. Capitals are folded on the fly, so no
// lower-cased copy of the text is made. Reads nothing outside text. Linear in the text's
// length whatever it holds; it never yields, so a caller that must stay responsive runs it
// off the user-interface thread and stops it through the sink.
ScanSummary ScanText(std::string_view text, AddressSink& sink);
// The same with the rules chosen: a whole text, scanned from its start.
ScanSummary ScanText(std::string_view text, AddressSink& sink, AddressRules rules);

}  // namespace quorvex
