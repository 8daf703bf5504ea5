// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Every list format over rows whose names, paths and members hold any bytes: each format's
// records are read back by a small reader of its own and must give back each row's fields as
// the format promises them (the names as valid UTF-8, in CSV behind the formula guard; in a
// vCard with its control characters as spaces), one record per row, every line ended as the
// format says, no vCard line longer than 75 octets or cut inside a UTF-8 sequence.
//
// Input: rows, each a name, a path and a member (pieces of the input); the address is made
// from the row's number, since the list holds each address once.
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/address_list.h"
#include "extraction/list_writer.h"
#include "fuzz_input.h"
#include "reference_scanner.h"
#include "util/utf8.h"
#include "util/visible_bytes.h"

namespace {

using quorvex::fuzz::Broken;
using quorvex::fuzz::FuzzInput;
using quorvex::testing::EscapeBytes;

constexpr int kMostRows = 16;

struct Row {
  std::string address, name, path, member;
};

std::string ValidUtf8(std::string_view bytes) {
  std::string valid;
  for (std::size_t at = 0; at < bytes.size();) {
    const quorvex::utf8::Decoded decoded = quorvex::utf8::DecodeAt(bytes, at);
    valid += decoded.valid ? std::string(bytes.substr(at, decoded.length)) : std::string("\xEF\xBF\xBD");
    at += decoded.length;
  }
  return valid;
}

bool IsValidUtf8(std::string_view bytes) { return ValidUtf8(bytes) == bytes; }

std::string CsvGuarded(std::string field) {
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(field.begin(), '\'');
  }
  return field;
}

// RFC 4180 records, each ended by CR LF outside quotes.
std::vector<std::vector<std::string>> ReadCsv(std::string_view content) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t at = 0;
  bool fieldStarted = false;
  while (at < content.size()) {
    if (content[at] == '"' && !fieldStarted) {
      ++at;
      for (;;) {
        if (at >= content.size()) Broken("CSV: a quote never closed: " + EscapeBytes(std::string(content)));
        if (content[at] == '"') {
          if (at + 1 < content.size() && content[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += content[at++];
      }
      fieldStarted = true;
      continue;
    }
    if (content[at] == ',') {
      record.push_back(field);
      field.clear();
      fieldStarted = false;
      ++at;
      continue;
    }
    if (content.substr(at, 2) == "\r\n") {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      fieldStarted = false;
      at += 2;
      continue;
    }
    if (content[at] == '"' || content[at] == '\r' || content[at] == '\n') {
      Broken("CSV: a quote or line break in an unquoted field: " + EscapeBytes(std::string(content)));
    }
    field += content[at++];
    fieldStarted = true;
  }
  if (!record.empty() || fieldStarted) Broken("CSV: the last record not ended by CR LF");
  return records;
}

void CheckNamesCsv(const std::vector<Row>& rows, const std::string& content) {
  if (!IsValidUtf8(content)) Broken("names CSV is not UTF-8: " + EscapeBytes(content));
  const auto records = ReadCsv(content);
  if (records.size() != rows.size() + 1) Broken("names CSV: wrong number of records: " + EscapeBytes(content));
  if (records[0] != std::vector<std::string>{"Name", "E-Mail-Adresse"}) Broken("names CSV: wrong header");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> expected{CsvGuarded(ValidUtf8(rows[i].name)), rows[i].address};
    if (records[i + 1] != expected) {
      Broken("names CSV: the name of " + rows[i].address + " came back as " + EscapeBytes(records[i + 1][0]) +
             " instead of " + EscapeBytes(expected[0]));
    }
  }
}

void CheckSourcesCsv(const std::vector<Row>& rows, const std::string& content) {
  const auto records = ReadCsv(content);
  if (records.size() != rows.size() + 1) Broken("sources CSV: wrong number of records: " + EscapeBytes(content));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> expected{rows[i].address, CsvGuarded(rows[i].path), CsvGuarded(rows[i].member)};
    if (records[i + 1] != expected) Broken("sources CSV: a record differs: " + EscapeBytes(content));
  }
}

// The lines of a format that ends each with LF, a bare CR nowhere.
std::vector<std::string> LfLines(const std::string& content, std::string_view format) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    const std::size_t end = content.find('\n', begin);
    if (end == std::string::npos) Broken(std::string(format) + ": the last line not ended by LF");
    lines.push_back(content.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

void CheckSourceLines(const std::vector<Row>& rows, const std::string& content) {
  const std::vector<std::string> lines = LfLines(content, "source lines");
  if (lines.size() != rows.size()) Broken("source lines: one line per row expected: " + EscapeBytes(content));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string expected = rows[i].address + "\t" + quorvex::VisibleBytes(rows[i].path);
    if (!rows[i].member.empty()) expected += "\t" + quorvex::VisibleBytes(rows[i].member);
    if (lines[i] != expected) Broken("source lines: " + EscapeBytes(lines[i]) + " instead of " + EscapeBytes(expected));
  }
}

void CheckJson(const std::vector<Row>& rows, const std::string& content) {
  const std::vector<std::string> lines = LfLines(content, "JSON");
  if (lines.size() != rows.size()) Broken("JSON: one line per row expected: " + EscapeBytes(content));
  for (const std::string& line : lines) {
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20) Broken("JSON: a raw control character: " + EscapeBytes(line));
    }
    if (!IsValidUtf8(line)) Broken("JSON: not UTF-8: " + EscapeBytes(line));
  }
}

// The vCard's text escapes undone.
std::string Unescaped(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
      continue;
    }
    if (++i >= value.size()) Broken("vCard: a value ends in a lone backslash");
    switch (value[i]) {
      case 'n': text += '\n'; break;
      case '\\': case ',': case ';': text += value[i]; break;
      default: Broken(std::string("vCard: unknown escape \\") + value[i]);
    }
  }
  return text;
}

// What FN promises for a name: valid UTF-8, each line break (CR LF, CR, LF) one LF, other
// control characters spaces, blanks around it gone; the address when nothing is left.
std::string ExpectedFn(const Row& row) {
  const std::string valid = ValidUtf8(row.name);
  bool blank = true;
  for (const char c : row.name) {
    if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) blank = false;
  }
  if (blank) return row.address;
  const std::size_t first = valid.find_first_not_of(" \t\r\n");
  const std::string trimmed = valid.substr(first, valid.find_last_not_of(" \t\r\n") - first + 1);
  std::string fn;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c == '\r') {
      if (i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
      fn += '\n';
    } else if (c == '\n' || c == '\t') {
      fn += c;
    } else {
      fn += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    }
  }
  return fn;
}

void CheckVCard(const std::vector<Row>& rows, const std::string& content) {
  if (!IsValidUtf8(content)) Broken("vCard is not UTF-8: " + EscapeBytes(content));
  std::vector<std::string> logical;
  std::size_t begin = 0;
  while (begin < content.size()) {
    const std::size_t end = content.find("\r\n", begin);
    if (end == std::string::npos) Broken("vCard: the last line not ended by CR LF");
    const std::string line = content.substr(begin, end - begin);
    begin = end + 2;
    if (line.size() > 75) Broken("vCard: a line of more than 75 octets: " + EscapeBytes(line));
    if (line.find_first_of("\r\n") != std::string::npos) Broken("vCard: a bare line break: " + EscapeBytes(line));
    if (line.starts_with(' ')) {
      if (logical.empty() || line.size() < 2) Broken("vCard: an empty or leading continuation line");
      if ((static_cast<unsigned char>(line[1]) & 0xC0U) == 0x80U) Broken("vCard: folded inside a character");
      logical.back() += line.substr(1);
    } else {
      logical.push_back(line);
    }
  }
  if (logical.size() != rows.size() * 6) Broken("vCard: six lines per card expected: " + EscapeBytes(content));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string* card = &logical[i * 6];
    if (card[0] != "BEGIN:VCARD" || card[1] != "VERSION:4.0" || !card[2].starts_with("FN:") ||
        !card[3].starts_with("N:") || card[4] != "EMAIL:" + rows[i].address || card[5] != "END:VCARD") {
      Broken("vCard: a card out of shape for " + rows[i].address);
    }
    for (const std::string_view line : {std::string_view(card[2]), std::string_view(card[3])}) {
      for (const char c : line) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) Broken("vCard: a raw control character");
      }
    }
    const std::string fn = Unescaped(std::string_view(card[2]).substr(3));
    if (fn != ExpectedFn(rows[i])) {
      Broken("vCard: FN of " + rows[i].address + " is " + EscapeBytes(fn) + ", not " + EscapeBytes(ExpectedFn(rows[i])));
    }
    // N: five fields, each with its separators escaped.
    std::size_t fields = 1;
    const std::string_view n = std::string_view(card[3]).substr(2);
    for (std::size_t at = 0; at < n.size(); ++at) {
      if (n[at] == '\\') {
        ++at;
      } else if (n[at] == ';') {
        ++fields;
      }
    }
    if (fields != 5) Broken("vCard: N without its five fields: " + EscapeBytes(card[3]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::vector<Row> rows;
  quorvex::AddressList list;
  for (int i = 0; i < kMostRows && !input.Empty(); ++i) {
    Row row{"n" + std::to_string(i) + "@firma.de", std::string(input.Piece(120)), std::string(input.Piece(40)),
            std::string(input.Piece(40))};
    quorvex::AddressBatch batch;
    const auto member = row.member.empty() ? quorvex::AddressBatch::kFileItself : batch.AddMember(row.member);
    batch.Append(row.address, member);
    list.AddAddresses(batch, row.path);
    list.NameAddress(row.address, row.name);
    rows.push_back(std::move(row));
  }
  using quorvex::Destination;
  using quorvex::ListFormat;
  using quorvex::RowOrder;
  CheckNamesCsv(rows, quorvex::ListContent(list, ListFormat::NamesCsv, Destination::File, RowOrder::AsFound));
  CheckSourcesCsv(rows, quorvex::ListContent(list, ListFormat::SourcesCsv, Destination::File, RowOrder::AsFound));
  CheckSourceLines(rows, quorvex::ListContent(list, ListFormat::SourceLines, Destination::Stream, RowOrder::AsFound));
  CheckJson(rows, quorvex::ListContent(list, ListFormat::Json, Destination::Stream, RowOrder::AsFound));
  CheckVCard(rows, quorvex::ListContent(list, ListFormat::VCard, Destination::File, RowOrder::AsFound));
  return 0;
}
