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
    out += "{\"address\":";
    formats::AppendJsonString(out, row.address);
    out += tail_.For(row.path, row.member, [](std::string_view path, std::string_view member) {
      std::string tail = ",\"path\":";
      formats::AppendJsonString(tail, path);
      if (!member.empty()) {
        tail += ",\"member\":";
        formats::AppendJsonString(tail, member);
      }
      tail += "}\n";
      return tail;
    });
  }

 private:
  formats::PerSourceTail tail_;
};

}  // namespace

std::unique_ptr<ListSink> MakeJsonSink(Destination /*destination*/) { return std::make_unique<JsonSink>(); }

}  // namespace quorvex
