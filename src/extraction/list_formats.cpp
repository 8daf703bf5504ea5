// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/list_writer.h"

#include <array>

#include "extraction/address_list.h"

namespace quorvex {

// Each format's sink, made in its own file under formats/.
std::unique_ptr<ListSink> MakeTextSink(Destination destination);
std::unique_ptr<ListSink> MakeCsvSink(Destination destination);
std::unique_ptr<ListSink> MakeSourcesCsvSink(Destination destination);
std::unique_ptr<ListSink> MakeSourceLinesSink(Destination destination);
std::unique_ptr<ListSink> MakeJsonSink(Destination destination);
std::unique_ptr<ListSink> MakeNamesCsvSink(Destination destination);
std::unique_ptr<ListSink> MakeVCardSink(Destination destination);

namespace {

// The order of the rows is the order of ListFormat, so FormatOf is an index.
// clang-format off
constexpr std::array kFormats{
  //          id                       --format       help line
  FormatInfo{ListFormat::Text,        "txt",          "eine Adresse je Zeile (Vorgabe)",
  //          save dialog                             suffix  sources names  found  streams
              "Alle Dateien (*.*)",                   "txt",  false,  false, false, true,  &MakeTextSink},
  FormatInfo{ListFormat::Csv,         "csv",          "CSV mit der Kopfzeile \"E-Mail-Adresse\"",
              "",                                     "csv",  false,  false, false, true,  &MakeCsvSink},
  FormatInfo{ListFormat::SourcesCsv,  "sources-csv",  "CSV mit Adresse, Datei und Eintrag im Archiv",
              "CSV mit Fundstellen (*.csv)",          "csv",  true,   false, false, true,  &MakeSourcesCsvSink},
  FormatInfo{ListFormat::SourceLines, "",             "Adresse, Datei und Eintrag, durch Tabulatoren getrennt",
              "",                                     "txt",  true,   false, true,  true,  &MakeSourceLinesSink},
  FormatInfo{ListFormat::Json,        "json",         "je Adresse ein JSON-Objekt mit Fundstelle (JSON Lines)",
              "",                                     "jsonl", true,  false, true,  true,  &MakeJsonSink},
  FormatInfo{ListFormat::NamesCsv,    "names-csv",    "CSV mit Name und Adresse für den Import ins Adressbuch",
              "CSV mit Namen (*.csv)",                "csv",  false,  true,  false, false, &MakeNamesCsvSink},
  FormatInfo{ListFormat::VCard,       "vcard",        "vCard 4.0, eine Karte je Adresse, mit Name",
              "vCard (*.vcf)",                        "vcf",  false,  true,  false, false, &MakeVCardSink},
};
// clang-format on

constexpr bool InOrderOfIds() {
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (static_cast<std::size_t>(kFormats[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrderOfIds(), "the rows of kFormats stand in the order of ListFormat");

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
