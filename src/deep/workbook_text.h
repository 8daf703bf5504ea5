// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The text of an Excel workbook stream (BIFF8), record by record.
//
// Excel writes a record of at most 8,224 bytes and goes on in a CONTINUE record; a string cut
// there carries the CONTINUE's header and a byte of flags in the middle of its characters
// ("m", four bytes of header, a flag, "ail@peterjul.dk"). Read as it stands, the stream
// gives the tail of such an address as one of its own. Here the shared string table and the
// strings of cells and comments are read with their pieces joined again, and every other
// record's bytes come out on their own, never glued to the next record.
#include <string>
#include <string_view>

namespace quorvex::deep {

struct WorkbookText {
  // The strings, one per line; characters beyond ASCII become spaces, as in UTF-16 texts.
  std::string strings;
  // Every other record's body, one per line, for the plain scan of its bytes.
  std::string otherRecords;
  // The stream starts with something other than a BIFF8 workbook's BOF record.
  bool notBiff8 = false;
  // A FILEPASS record: what follows is encrypted and was not read.
  bool encrypted = false;
};

WorkbookText ReadWorkbookText(std::string_view stream);

}  // namespace quorvex::deep
