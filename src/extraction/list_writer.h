// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Every list that leaves the program -- the command's lines, its -o file, the window's saved
// list -- is written by one sink of one format. A format is one file under formats/ and one
// row of the table in list_formats.cpp; the command line, the help, the manual page, the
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

enum class ListFormat : unsigned char { Text, Csv, SourcesCsv, SourceLines, Json, NamesCsv, VCard };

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
