// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// JSON Lines: {"address":"kunde@firma.de","path":"Post/brief.eml"}, with "member" added when
// there is one, each object ended by LF. Strings as AppendJsonString writes them.
#include "extraction/formats/field_text.h"
#include "extraction/list_writer.h"

namespace quorvex {
namespace {

class JsonSink final : public ListSink {
 public:
  void Row(std::string& out, const ListRow& row) override {
    // Made once per source, as with the tab-separated lines.
    if (!tailMade_ || row.path != path_ || row.member != member_) {
      path_.assign(row.path);
      member_.assign(row.member);
      tail_ = ",\"path\":";
      formats::AppendJsonString(tail_, row.path);
      if (!row.member.empty()) {
        tail_ += ",\"member\":";
        formats::AppendJsonString(tail_, row.member);
      }
      tail_ += "}\n";
      tailMade_ = true;
    }
    out += "{\"address\":";
    formats::AppendJsonString(out, row.address);
    out += tail_;
  }

 private:
  std::string path_;
  std::string member_;
  std::string tail_;
  bool tailMade_ = false;
};

}  // namespace

std::unique_ptr<ListSink> MakeJsonSink(Destination /*destination*/) { return std::make_unique<JsonSink>(); }

}  // namespace quorvex
