// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Every list that leaves the program -- the command's lines, its -o file, the window's saved
// list -- is written by one sink of one format. A format is one file under formats/ and one
// row of QUORVEX_LIST_FORMATS below; the command line, the help, the manual page, the
// completions and the save dialog all read that table.
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvex {

class AddressList;

// One row as a format sees it. name, path and member may be empty; name and member may hold
// any bytes (a sink escapes what its format cannot carry).
struct ListRow {
  std::string_view address;
  std::string_view name;
  std::string_view path;
  std::string_view member;
};

// Where the output goes: the command's standard output, read line by line by scripts, or a
// file for another program (an address book, a spreadsheet).
enum class Destination { Stream, File };

// Writes one list: Begin once, Row for every row, End once; each call appends to out. The
// sink knows its own line ending and encoding.
class ListSink {
 public:
  virtual ~ListSink() = default;
  virtual void Begin(std::string& /*out*/) {}
  virtual void Row(std::string& out, const ListRow& row) = 0;
  virtual void End(std::string& /*out*/) {}
};

// Every format, one row each, in the order the help and the save dialog show them. A new
// format is one file under formats/ that defines Make<id>Sink (its sink) and one row here; the
// enum, the table and the factories' declarations are all made from these rows.
//   id, --format ("" when only an older flag asks for it), help line (German, for --help and
//   the completions), save dialog's file type (German; "" when not offered there), suffix of a
//   proposed file name, needsSources, needsNames, fileInFoundOrder, streams (see FormatInfo)
// clang-format off
#define QUORVEX_LIST_FORMATS(ROW)                                                                         \
  ROW(Text,        "txt",         "eine Adresse je Zeile (Vorgabe)",                                        \
      "Alle Dateien (*.*)",          "txt",   false, false, false, true)                                 \
  ROW(Csv,         "csv",         "CSV mit der Kopfzeile \"E-Mail-Adresse\"",                               \
      "",                            "csv",   false, false, false, true)                                 \
  ROW(SourcesCsv,  "sources-csv", "CSV mit Adresse, Datei und Eintrag im Archiv",                           \
      "CSV mit Fundstellen (*.csv)", "csv",   true,  false, false, true)                                 \
  ROW(SourceLines, "",            "Adresse, Datei und Eintrag, durch Tabulatoren getrennt",                 \
      "",                            "txt",   true,  false, true,  true)                                 \
  ROW(Json,        "json",        "je Adresse ein JSON-Objekt mit Fundstelle (JSON Lines)",                 \
      "",                            "jsonl", true,  false, true,  true)                                 \
  ROW(NamesCsv,    "names-csv",   "CSV mit Name und Adresse für den Import ins Adressbuch",                 \
      "CSV mit Namen (*.csv)",       "csv",   false, true,  false, false)                                \
  ROW(VCard,       "vcard",       "vCard 4.0, eine Karte je Adresse, mit Name",                             \
      "vCard (*.vcf)",               "vcf",   false, true,  false, false)
// clang-format on

#define QUORVEX_LIST_FORMAT_ID(id, ...) id,
enum class ListFormat : unsigned char { QUORVEX_LIST_FORMATS(QUORVEX_LIST_FORMAT_ID) };
#undef QUORVEX_LIST_FORMAT_ID

struct FormatInfo {
  ListFormat id;
  std::string_view commandName;   // the value of --format; "" when only an older flag asks for it
  std::string_view help;          // German, one line, for --help and the completions
  std::string_view dialogFilter;  // German, the save dialog's file type; "" when not offered there
  std::string_view suffix;        // of a proposed file name
  bool needsSources;              // the rows' paths and members are written
  bool needsNames;                // the rows' names are written
  // An -o file holds the rows in the order found, as standard output would; otherwise the
  // list's rows from the top, as the window saves them.
  bool fileInFoundOrder;
  // The rows can go out as they are found; a format that writes names waits for the end, since
  // a name may turn up after its address was first seen.
  bool streams;
  std::unique_ptr<ListSink> (*make)(Destination destination);
};

// Every format, in the order the help and the save dialog show them.
std::span<const FormatInfo> ListFormats() noexcept;
const FormatInfo& FormatOf(ListFormat format) noexcept;
// The format --format names; null for none.
const FormatInfo* FormatNamed(std::string_view commandName) noexcept;

enum class RowOrder { ListFromTop, AsFound };

// The whole list in one format: the rows from the top (newest first while the list is
// unsorted, ascending once it is sorted), or in the order they were found.
std::string ListContent(const AddressList& list, ListFormat format, Destination destination,
                        RowOrder order = RowOrder::ListFromTop);

// The row at the list's position, as a sink takes it.
ListRow RowOf(const AddressList& list, std::size_t position);

}  // namespace quorvex
