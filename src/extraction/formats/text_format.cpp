// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// One address a line. A file ends its lines with CR LF, as the window has always saved the
// list; standard output with LF, as tools that read lines expect.
#include "extraction/list_writer.h"

namespace quorvex {
namespace {

class TextSink final : public ListSink {
 public:
  explicit TextSink(Destination destination)
      : lineEnd_(destination == Destination::File ? std::string_view("\r\n") : std::string_view("\n")) {}
  void Row(std::string& out, const ListRow& row) override {
    out += row.address;
    out += lineEnd_;
  }

 private:
  std::string_view lineEnd_;
};

}  // namespace

std::unique_ptr<ListSink> MakeTextSink(Destination destination) { return std::make_unique<TextSink>(destination); }

}  // namespace quorvex
