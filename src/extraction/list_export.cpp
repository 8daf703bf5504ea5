#include "extraction/list_export.h"

#include <cstdio>
#include <ctime>

#include "extraction/address_list.h"
#include "util/messages.h"

namespace quorvex {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Two digits, or four for the year; a wider value keeps all its digits.
void AppendPadded(std::string& out, int value, int width) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%0*d", width, value);
  out.append(digits, static_cast<std::size_t>(length));
}

}  // namespace

LocalDateTime SystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string BuildListFileContent(const AddressList& list, bool csv) {
  const std::size_t rowCount = list.RowCount();
  std::size_t size = csv ? text::kCsvHeader.size() + kLineEnd.size() : 0;
  for (std::size_t position = 0; position < rowCount; ++position) {
    size += list.RowText(position).size() + kLineEnd.size();
  }

  std::string content;
  content.reserve(size);
  if (csv) {
    content += text::kCsvHeader;
    content += kLineEnd;
  }
  for (std::size_t position = 0; position < rowCount; ++position) {
    content += list.RowText(position);
    content += kLineEnd;
  }
  return content;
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

}  // namespace quorvex
