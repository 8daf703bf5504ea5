// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// CSV for an address book's contact import: "Name,E-Mail-Adresse", then the name (empty when
// none was found) and the address, UTF-8 without a byte-order mark, fields as RFC 4180 says,
// every line ended by CR LF. The address's column is named as in the one-column CSV that the
// window has always saved for an address-book import; the name stands before it.
#include "extraction/formats/field_text.h"
#include "extraction/list_export.h"
#include "extraction/list_writer.h"

namespace quorvex {
namespace {

constexpr std::string_view kHeader = "Name,E-Mail-Adresse\r\n";
constexpr std::string_view kLineEnd = "\r\n";

class NamesCsvSink final : public ListSink {
 public:
  void Begin(std::string& out) override { out += kHeader; }
  void Row(std::string& out, const ListRow& row) override {
    // A name comes from a file: bytes that are not UTF-8 would make the whole file unreadable
    // to an importer that insists on it.
    valid_.clear();
    formats::AppendValidUtf8(valid_, row.name);
    AppendCsvField(out, valid_);
    out += ',';
    valid_.clear();
    formats::AppendValidUtf8(valid_, row.address);
    // Today's rules let an address begin with "=" or "+", which a spreadsheet would run.
    AppendCsvField(out, valid_);
    out += kLineEnd;
  }

 private:
  std::string valid_;
};

}  // namespace

std::unique_ptr<ListSink> MakeNamesCsvSink(Destination /*destination*/) { return std::make_unique<NamesCsvSink>(); }

}  // namespace quorvex
