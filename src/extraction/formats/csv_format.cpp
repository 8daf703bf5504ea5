// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The address-book CSV: the header "E-Mail-Adresse", then one address a line, every line ended
// by CR LF; no quoting, no byte-order mark. Byte for byte what the window has always saved.
#include "extraction/list_writer.h"
#include "util/messages.h"

namespace quorvex {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

class CsvSink final : public ListSink {
 public:
  void Begin(std::string& out) override {
    out += text::kCsvHeader;
    out += kLineEnd;
  }
  void Row(std::string& out, const ListRow& row) override {
    out += row.address;
    out += kLineEnd;
  }
};

}  // namespace

std::unique_ptr<ListSink> MakeCsvSink(Destination /*destination*/) { return std::make_unique<CsvSink>(); }

}  // namespace quorvex
