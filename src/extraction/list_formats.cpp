// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/list_writer.h"

#include <array>

#include "extraction/address_list.h"

namespace quorvex {

// Each format's sink, made in its own file under formats/.
#define QUORVEX_DECLARE_SINK(id, ...) std::unique_ptr<ListSink> Make##id##Sink(Destination destination);
QUORVEX_LIST_FORMATS(QUORVEX_DECLARE_SINK)
#undef QUORVEX_DECLARE_SINK

namespace {

// In the order of ListFormat, so FormatOf is an index.
#define QUORVEX_FORMAT_ROW(id, commandName, help, dialogFilter, suffix, needsSources, needsNames, foundOrder, \
                           streams)                                                                       \
  FormatInfo{ListFormat::id, commandName, help, dialogFilter, suffix, needsSources, needsNames, foundOrder,  \
             streams, &Make##id##Sink},
constexpr std::array kFormats{QUORVEX_LIST_FORMATS(QUORVEX_FORMAT_ROW)};
#undef QUORVEX_FORMAT_ROW

}  // namespace

std::span<const FormatInfo> ListFormats() noexcept { return kFormats; }

const FormatInfo& FormatOf(ListFormat format) noexcept { return kFormats[static_cast<std::size_t>(format)]; }

const FormatInfo* FormatNamed(std::string_view commandName) noexcept {
  if (commandName.empty()) return nullptr;
  for (const FormatInfo& info : kFormats) {
    if (info.commandName == commandName) return &info;
  }
  return nullptr;
}

ListRow RowOf(const AddressList& list, std::size_t position) {
  return ListRow{list.RowText(position), list.RowName(position), list.RowPath(position), list.RowMember(position)};
}

std::string ListContent(const AddressList& list, ListFormat format, Destination destination, RowOrder order) {
  const std::unique_ptr<ListSink> sink = FormatOf(format).make(destination);
  std::string content;
  const std::size_t rowCount = list.RowCount();
  sink->Begin(content);
  for (std::size_t i = 0; i < rowCount; ++i) {
    sink->Row(content, RowOf(list, order == RowOrder::AsFound ? rowCount - 1 - i : i));
  }
  sink->End(content);
  return content;
}

}  // namespace quorvex
