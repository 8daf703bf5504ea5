// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/list_export.h"

#include <charconv>
#include <ctime>
#include <iterator>

#include "extraction/address_list.h"
#include "extraction/list_writer.h"
#include "util/messages.h"
#include "util/paths.h"

namespace quorvex {

namespace {

// Zero-padded to the width; a wider value keeps all its digits.
void AppendPadded(std::string& out, int value, std::size_t width) {
  char digits[16];
  const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

}  // namespace

LocalDateTime SystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return LocalDateTime{};  // a year beyond int
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string BuildListFileContent(const AddressList& list, bool csv) {
  return ListContent(list, csv ? ListFormat::Csv : ListFormat::Text, Destination::File);
}

void AppendCsvField(std::string& content, std::string_view field) {
  // A spreadsheet reads a cell that begins so as a formula: a member named
  // =HYPERLINK("...") would become a live link. The apostrophe makes it text, and shows.
  const bool guarded = !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
  if (!guarded && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    content += field;
    return;
  }
  content += '"';
  if (guarded) content += '\'';
  for (const char c : field) {
    if (c == '"') content += '"';
    content += c;
  }
  content += '"';
}

std::string BuildSourcesCsvContent(const AddressList& list) {
  return ListContent(list, ListFormat::SourcesCsv, Destination::File);
}

std::string ProposedListFileName(std::string_view programFolder, const LocalDateTime& now, bool csv) {
  std::string name(programFolder);
  name += text::kListFileNameStart;
  AppendPadded(name, now.day, 2);
  name += '.';
  AppendPadded(name, now.month, 2);
  name += '.';
  AppendPadded(name, now.year, 4);
  name += ' ';
  AppendPadded(name, now.hour, 2);
  name += '-';
  AppendPadded(name, now.minute, 2);
  name += '-';
  AppendPadded(name, now.second, 2);
  name += ").";
  name += csv ? "csv" : "txt";
  return name;
}

std::string ListProposalFolder(std::string_view programFolder, bool programFolderWritable,
                               std::string_view homeFolder) {
  if (programFolderWritable || homeFolder.empty()) return WithTrailingBackslash(programFolder);
  return WithTrailingBackslash(homeFolder);
}

}  // namespace quorvex
