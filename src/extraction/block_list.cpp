// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/block_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "extraction/address_letters.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/messages.h"
#include "util/unique_fd.h"
#include "util/utf8.h"
#include "util/visible_bytes.h"

namespace quorvex {

void BlockList::Add(const AddressBatch& entries) {
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const std::string_view entry = entries.At(i);
    if (entry.front() == '@') {
      domains_.Insert(entry.substr(1));
    } else if (addresses_.Insert(entry).text != nullptr) {
      hashes_.push_back(TextIndex::HashOf(entry));
    }
  }
  addresses_.Settle();
  domains_.Settle();
  RebuildFilter(hashes_.size());
}

void BlockList::RebuildFilter(std::size_t n) {
  // Sixteen bits an address, at least one word.
  std::size_t words = 1;
  while (words * 64 < n * 16) words *= 2;
  bits_.assign(words, 0);
  wordMask_ = words - 1;
  for (const std::uint64_t hash : hashes_) bits_[hash & wordMask_] |= BitsOf(hash);
}

void BlockList::Check(const AddressBatch& addresses, std::size_t first, std::size_t end,
                      unsigned char* blocked) const noexcept {
  constexpr std::size_t kStage = 32;
  std::array<std::uint64_t, kStage> hashes{};
  const bool byAddress = addresses_.Size() != 0;
  for (std::size_t stageBegin = first; stageBegin < end; stageBegin += kStage) {
    const std::size_t stage = std::min(kStage, end - stageBegin);
    if (byAddress) {
      for (std::size_t i = 0; i < stage; ++i) {
        hashes[i] = TextIndex::HashOf(addresses.At(stageBegin + i));
        __builtin_prefetch(WordOf(hashes[i]));
      }
    }
    for (std::size_t i = 0; i < stage; ++i) {
      // Without addresses to block the hash is not asked for.
      blocked[stageBegin - first + i] = Blocks(addresses.At(stageBegin + i), hashes[i]) ? 1 : 0;
    }
  }
}

namespace {

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) noexcept {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ValidUtf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, i);
    if (!decoded.valid) return false;
    i += decoded.length;
  }
  return true;
}

// What a mail header would read as the end of an address, or as something else than one.
bool MayStandInLocalPart(unsigned char c) noexcept {
  if (c <= 0x20 || c == 0x7f) return false;
  switch (c) {
    case '"': case '(': case ')': case ',': case ':': case ';': case '<': case '>': case '[': case '\\': case ']':
      return false;
    default:
      return true;
  }
}

bool MayStandInDomain(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c >= 0x80;
}

}  // namespace

bool IsBlockEntry(std::string_view entry) noexcept {
  const std::size_t at = entry.find('@');
  if (at == std::string_view::npos || entry.find('@', at + 1) != std::string_view::npos) return false;
  for (const char c : entry.substr(0, at)) {
    if (!MayStandInLocalPart(static_cast<unsigned char>(c))) return false;
  }
  const std::string_view domain = entry.substr(at + 1);
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  if (domain.find("..") != std::string_view::npos || domain.find('.') == std::string_view::npos) return false;
  for (const char c : domain) {
    if (c != '.' && !MayStandInDomain(static_cast<unsigned char>(c))) return false;
  }
  return ValidUtf8(entry);
}

namespace {

// A line as shown in a message: made visible, and cut where a whole line of CSV would not
// fit into a message box.
std::string ShownLine(std::string_view text) {
  constexpr std::size_t kShown = 80;
  if (text.size() <= kShown) return VisibleBytes(text);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return VisibleBytes(text.substr(0, cut)) + "...";
}

BlockListError Problem(BlockListError::Kind kind, std::string_view path, std::size_t line,
                       std::string_view messageTemplate, std::string_view detail = {}) {
  const std::string lineNumber = std::to_string(line);
  return BlockListError{kind, line, FormatMessageText(messageTemplate, {VisibleBytes(path), lineNumber, detail})};
}

// The bytes of a file that the byte order mark says is UTF-16, as UTF-8; a lone surrogate
// becomes U+FFFD, which no entry may hold.
std::string FromUtf16(std::string_view bytes, bool littleEndian) {
  std::string text;
  text.reserve(bytes.size());
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return littleEndian ? (second << 8 | first) : (first << 8 | second);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    // A null character stays one, so that the check for binary files still sees it.
    if (c == 0) {
      text.push_back('\0');
    } else {
      utf8::Append(text, c);
    }
  }
  return text;
}

// Walks the text line by line: a line ends at LF, CR LF or a lone CR.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool AtEnd() const noexcept { return position_ >= text_.size(); }
  std::size_t Number() const noexcept { return number_; }  // of the line Next gives next
  std::string_view Next() noexcept {
    const std::size_t begin = position_;
    std::size_t end = begin;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    position_ = end;
    if (position_ < text_.size() && text_[position_] == '\r') ++position_;
    if (position_ < text_.size() && text_[position_] == '\n' && (position_ == end || text_[end] == '\r')) ++position_;
    ++number_;
    return text_.substr(begin, end - begin);
  }
  // The text from where the next line begins.
  std::size_t Position() const noexcept { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t number_ = 1;
};

// Collects the entries of one file; the list learns of them only once the whole file passed.
class Entries {
 public:
  explicit Entries(std::string_view path) : path_(path) {}

  // One entry as it stands in the file; an empty one (after trimming) is passed over.
  std::optional<BlockListError> Take(std::string_view raw, std::size_t line) {
    const std::string_view trimmed = Trimmed(raw);
    if (trimmed.empty()) return std::nullopt;
    folded_.assign(trimmed);
    FoldAddressText(folded_);
    if (!IsBlockEntry(folded_)) {
      return Problem(BlockListError::Kind::NoAddress, path_, line, text::kBlockListNoAddressTemplate,
                     ShownLine(trimmed));
    }
    batch_.Append(folded_);
    return std::nullopt;
  }
  const AddressBatch& Taken() const noexcept { return batch_; }

 private:
  std::string_view path_;
  std::string folded_;
  AddressBatch batch_;
};

std::optional<BlockListError> ReadPlainText(std::string_view text, Entries& entries) {
  Lines lines(text);
  while (!lines.AtEnd()) {
    const std::size_t number = lines.Number();
    const std::string_view line = Trimmed(lines.Next());
    if (line.empty() || line.front() == '#') continue;
    if (auto problem = entries.Take(line, number)) return problem;
  }
  return std::nullopt;
}

// vCard: the values of the EMAIL properties, whatever their group or parameters. A property
// may be folded onto the lines after it (each continuation begins with a space or a tab).
std::optional<BlockListError> ReadVCards(std::string_view text, Entries& entries) {
  Lines lines(text);
  std::string property;
  std::size_t propertyLine = 0;
  const auto takeProperty = [&]() -> std::optional<BlockListError> {
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < property.size(); ++i) {
      if (property[i] == '"') quoted = !quoted;
      if (property[i] == ':' && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon == std::string::npos) return std::nullopt;
    std::string_view name = std::string_view(property).substr(0, std::min(colon, property.find(';')));
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.size() != 5) return std::nullopt;
    std::string folded(Trimmed(name));
    for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (folded != "email") return std::nullopt;
    // Backslash escapes of text values: "\," and "\;" stand for the character.
    std::string value;
    const std::string_view raw = std::string_view(property).substr(colon + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == ',' || raw[i + 1] == ';' || raw[i + 1] == '\\')) ++i;
      value.push_back(raw[i]);
    }
    return entries.Take(value, propertyLine);
  };
  while (!lines.AtEnd()) {
    const std::size_t number = lines.Number();
    const std::string_view line = lines.Next();
    if (!line.empty() && IsSpace(line.front()) && propertyLine != 0) {
      property.append(line.substr(1));
      continue;
    }
    if (propertyLine != 0) {
      if (auto problem = takeProperty()) return problem;
    }
    property.assign(line);
    propertyLine = number;
  }
  if (propertyLine != 0) return takeProperty();
  return std::nullopt;
}

// Reads one CSV record (RFC 4180: fields in double quotes may hold the delimiter, line breaks
// and doubled quotes) from where lines stands.
class CsvRecords {
 public:
  CsvRecords(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}
  bool AtEnd() const noexcept { return position_ >= text_.size(); }
  std::size_t Line() const noexcept { return line_; }  // where the next record begins

  // false: a quoted field runs to the end of the file.
  bool Next(std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    for (;;) {
      if (position_ >= text_.size()) return true;
      const char c = text_[position_];
      if (c == '\n' || c == '\r') {
        ++position_;
        if (c == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
        ++line_;
        return true;
      }
      ++position_;
      if (c == delimiter_) {
        fields.emplace_back();
      } else if (c == '"' && Trimmed(fields.back()).empty()) {
        fields.back().clear();
        if (!Quoted(fields.back())) return false;
      } else {
        fields.back().push_back(c);
      }
    }
  }

 private:
  bool Quoted(std::string& field) {
    for (;;) {
      if (position_ >= text_.size()) return false;
      const char c = text_[position_++];
      if (c == '"') {
        if (position_ < text_.size() && text_[position_] == '"') {
          field.push_back('"');
          ++position_;
          continue;
        }
        return true;
      }
      if (c == '\n' || (c == '\r' && (position_ >= text_.size() || text_[position_] != '\n'))) ++line_;
      field.push_back(c);
    }
  }

  std::string_view text_;
  char delimiter_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
};

// The delimiter that stands most often in the header line (outside quotes); none: a single
// column.
char DelimiterOf(std::string_view line) noexcept {
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kDelimiters{',', ';', '\t'};
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t i = 0; i < kDelimiters.size(); ++i) counts[i] += c == kDelimiters[i];
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ',' : kDelimiters[static_cast<std::size_t>(most - counts.begin())];
}

// A header name without case, spaces and punctuation: "E-Mail-Adresse" is "emailadresse".
std::string HeaderKey(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == ':' || c == '.' || c == '"') continue;
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
  }
  FoldAddressText(key);
  return key;
}

// The column whose header names addresses: a plain "E-Mail" or "E-Mail-Adresse" first, then
// one that holds an address ("E-Mail 1 - Value", "Primäre E-Mail-Adresse"; never "E-Mail-Typ"
// or "E-Mail: angezeigter Name" while such a one is there), then any about mail.
std::optional<std::size_t> AddressColumnByName(const std::vector<std::string>& header) {
  std::vector<std::string> keys;
  for (const std::string& name : header) keys.push_back(HeaderKey(name));
  const auto first = [&keys](auto&& fits) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (fits(std::string_view(keys[i]))) return i;
    }
    return std::nullopt;
  };
  const auto has = [](std::string_view key, std::string_view part) { return key.find(part) != std::string_view::npos; };
  if (auto exact = first([](std::string_view key) {
        return key == "email" || key == "emailadresse" || key == "emailaddress" || key == "mail" ||
               key == "mailadresse" || key == "adresse" || key == "address";
      })) {
    return exact;
  }
  if (auto holding = first([&has](std::string_view key) {
        return has(key, "mail") && (has(key, "adress") || has(key, "addr") || has(key, "value") || has(key, "wert"));
      })) {
    return holding;
  }
  return first([&has](std::string_view key) { return has(key, "mail"); });
}

std::optional<BlockListError> ReadCsv(std::string_view text, bool withHeader, char delimiter, std::string_view path,
                                      Entries& entries) {
  CsvRecords records(text, delimiter);
  std::vector<std::string> fields;
  std::optional<std::size_t> column;
  std::size_t headerLine = 0;
  if (withHeader) {
    headerLine = records.Line();
    if (!records.Next(fields)) {
      return Problem(BlockListError::Kind::OpenQuote, path, headerLine, text::kBlockListOpenQuoteTemplate);
    }
    column = AddressColumnByName(fields);
  }
  while (!records.AtEnd()) {
    const std::size_t line = records.Line();
    if (!records.Next(fields)) return Problem(BlockListError::Kind::OpenQuote, path, line, text::kBlockListOpenQuoteTemplate);
    if (fields.size() == 1 && Trimmed(fields[0]).empty()) continue;  // a blank line
    if (!column) {
      // No header names the column: the first that holds an "@" in the first record does.
      for (std::size_t i = 0; i < fields.size() && !column; ++i) {
        if (fields[i].find('@') != std::string::npos) column = i;
      }
      if (!column) {
        return Problem(BlockListError::Kind::NoAddressColumn, path, withHeader ? headerLine : line,
                       text::kBlockListNoColumnTemplate);
      }
    }
    if (*column >= fields.size()) continue;  // a contact without an address
    if (auto problem = entries.Take(fields[*column], line)) return problem;
  }
  return std::nullopt;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) noexcept {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    if (c != start[i]) return false;
  }
  return true;
}

// Which of the three kinds of file the text is, told by its first line that is not blank: a
// vCard begins "BEGIN:VCARD"; a line without "@" that has several columns or speaks of mail is
// a CSV header; a line with "@" and a delimiter is the first record of a CSV file without
// one; anything else is plain text.
std::optional<BlockListError> ReadEntries(std::string_view text, std::string_view path, Entries& entries) {
  Lines lines(text);
  std::string_view first;
  while (!lines.AtEnd() && first.empty()) first = Trimmed(lines.Next());
  if (first.empty()) return std::nullopt;
  if (StartsWithNoCase(first, "BEGIN:VCARD")) return ReadVCards(text, entries);
  if (first.front() == '#') return ReadPlainText(text, entries);
  const char delimiter = DelimiterOf(first);
  const bool columns = first.find(delimiter) != std::string_view::npos;
  const bool address = first.find('@') != std::string_view::npos;
  if (!address && (columns || HeaderKey(first).find("mail") != std::string::npos)) {
    return ReadCsv(text, true, delimiter, path, entries);
  }
  if (address && columns) return ReadCsv(text, false, delimiter, path, entries);
  return ReadPlainText(text, entries);
}

// The number of the line where position stands.
std::size_t LineAt(std::string_view text, std::size_t position) {
  Lines lines(text);
  std::size_t number = 1;
  while (!lines.AtEnd() && lines.Position() <= position) {
    number = lines.Number();
    lines.Next();
  }
  return number;
}

}  // namespace

std::optional<BlockListError> ParseBlockList(std::string_view bytes, std::string_view path, BlockList& list) {
  std::string converted;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    converted = FromUtf16(text.substr(2), text[0] == '\xFF');
    text = converted;
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return Problem(BlockListError::Kind::NotText, path, LineAt(text, nul), text::kBlockListNotTextTemplate);
  }
  Entries entries(path);
  if (auto problem = ReadEntries(text, path, entries)) return problem;
  list.Add(entries.Taken());
  return std::nullopt;
}

std::optional<BlockListError> LoadBlockList(const std::string& path, BlockList& list) {
  const auto failed = [&path](int errorNumber) {
    if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
      return Problem(BlockListError::Kind::Missing, path, 0, text::kBlockListMissingTemplate);
    }
    return Problem(BlockListError::Kind::Unreadable, path, 0, text::kBlockListUnreadableTemplate,
                   DescribeErrorNumber(errorNumber));
  };
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return failed(errno);
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return failed(errno);
  if (S_ISDIR(status.st_mode)) return Problem(BlockListError::Kind::Folder, path, 0, text::kBlockListFolderTemplate);
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > kMostBlockListBytes) {
    return Problem(BlockListError::Kind::TooLarge, path, 0, text::kBlockListTooLargeTemplate);
  }
  // A pipe (a list made by another command on the fly) is read to its end as well.
  std::string bytes;
  if (S_ISREG(status.st_mode)) bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > kMostBlockListBytes) {
      return Problem(BlockListError::Kind::TooLarge, path, 0, text::kBlockListTooLargeTemplate);
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return ParseBlockList(bytes, path, list);
}

}  // namespace quorvex
