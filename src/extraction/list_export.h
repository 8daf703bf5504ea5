// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a saved address list holds, and the name proposed for it.
#include <string>
#include <string_view>

namespace quorvex {

class AddressList;

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The clock, behind an interface so tests can fix the time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

// CSV: the header line "E-Mail-Adresse" first. Then every row from the top, each line ended
// by CR LF; nothing else: no quoting, no byte-order mark.
std::string BuildListFileContent(const AddressList& list, bool csv);

// One field of a CSV line, as RFC 4180 says: quoted where it holds a comma, a quote or a line
// break, its quotes doubled. A field that begins with "=", "+", "-", "@", a tab or a carriage
// return, which a spreadsheet would take for a formula, is quoted with an apostrophe before it.
void AppendCsvField(std::string& content, std::string_view field);

// Where every row was found: the header line "E-Mail-Adresse,Datei,Enthalten in", then one line
// per row from the top with the address, the path and the member chain (empty for a row found
// in the file itself), fields written by AppendCsvField, every line ended by CR LF. The path's
// bytes stand as they are (UTF-8 on any usual system).
std::string BuildSourcesCsvContent(const AddressList& list);

// The folder the list is proposed in: the program's own folder, unless the user cannot write
// there (an installed program), where a plain "save" would only fail; then the home folder.
// Both results end in a separator.
std::string ListProposalFolder(std::string_view programFolder, bool programFolderWritable,
                               std::string_view homeFolder);

// programFolder (ending in a separator) + "e-Mail-Adressen (dd.mm.yyyy hh-mm-ss).txt|csv".
std::string ProposedListFileName(std::string_view programFolder, const LocalDateTime& now, bool csv);

}  // namespace quorvex
