// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// "kunde@firma.de<TAB>Post/brief.eml", and "<TAB>member chain" when the address was found
// inside a container, each line ended by LF. Path and chain are written as VisibleBytes shows
// them (tab, line breaks, control bytes and bytes that are not UTF-8 escaped, a backslash
// doubled), so a line is always one line of three fields at most, and the escapes give back
// the exact bytes.
#include "extraction/formats/field_text.h"
#include "extraction/list_writer.h"

namespace quorvex {
namespace {

class SourceLinesSink final : public ListSink {
 public:
  void Row(std::string& out, const ListRow& row) override {
    out += row.address;
    out += tail_.For(row.path, row.member, formats::SourceTail);
    out += '\n';
  }

 private:
  formats::PerSourceTail tail_;
};

}  // namespace

std::unique_ptr<ListSink> MakeSourceLinesSink(Destination /*destination*/) {
  return std::make_unique<SourceLinesSink>();
}

}  // namespace quorvex
