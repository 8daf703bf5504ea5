// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Where every row was found: "E-Mail-Adresse,Datei,Enthalten in", then the address, the path
// and the member chain (empty for the file itself), fields as RFC 4180 says, lines ended by
// CR LF. The path's bytes stand as they are (UTF-8 on any usual system).
#include "extraction/list_export.h"
#include "extraction/list_writer.h"
#include "util/messages.h"

namespace quorvex {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

class SourcesCsvSink final : public ListSink {
 public:
  void Begin(std::string& out) override {
    out += text::kSourcesCsvHeader;
    out += kLineEnd;
  }
  void Row(std::string& out, const ListRow& row) override {
    out += row.address;  // an address needs no quotes
    out += ',';
    AppendCsvField(out, row.path);
    out += ',';
    AppendCsvField(out, row.member);
    out += kLineEnd;
  }
};

}  // namespace

std::unique_ptr<ListSink> MakeSourcesCsvSink(Destination /*destination*/) {
  return std::make_unique<SourcesCsvSink>();
}

}  // namespace quorvex
