// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// vCard 4.0 (RFC 6350): one card per address with FN (the name, or the address when there is
// none), N (family and given name where the name has that shape, otherwise empty) and EMAIL.
// UTF-8, every line ended by CR LF and folded at 75 octets, never inside a UTF-8 sequence.
#include <optional>
#include <vector>

#include "extraction/formats/field_text.h"
#include "extraction/list_writer.h"
#include "util/utf8.h"

namespace quorvex {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMostLineOctets = 75;

// A text value: backslash, comma, semicolon and line breaks escaped as RFC 6350 says; other
// control characters, which a value may not hold, become spaces; bytes that are not UTF-8
// become U+FFFD.
void AppendText(std::string& out, std::string_view bytes) {
  std::string valid;
  formats::AppendValidUtf8(valid, bytes);
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\r':
        if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;  // CR LF is one break
        out += "\\n";
        break;
      case '\n': out += "\\n"; break;
      case '\t': out += c; break;
      default:
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    }
  }
}

// The logical line, folded: a CR LF and a space before the 76th octet of a physical line (the
// space counts), moved back to the start of a UTF-8 sequence.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t room = kMostLineOctets;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0U) == 0x80U) --cut;
    out.append(line.substr(0, cut));
    out += kLineEnd;
    out += ' ';
    line.remove_prefix(cut);
    room = kMostLineOctets - 1;
  }
  out.append(line);
  out += kLineEnd;
}

std::string_view Trimmed(std::string_view text, std::string_view blanks = " ") {
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// A name that holds nothing but blanks and control characters is no name.
bool Blank(std::string_view name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte != 0x7f) return false;
  }
  return true;
}

// A letter of a person's name beyond ASCII: Latin (À to ɏ, less × and ÷), Greek and Cyrillic.
bool NameLetter(char32_t c) {
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F);
}

// A word of a person's name: letters, with "-", "." or "'" between them.
bool NameWord(std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t at = 0; at < word.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(word, at);
    if (!decoded.valid) return false;
    at += decoded.length;
    const char32_t c = decoded.codePoint;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '\'' || NameLetter(c)) continue;
    return false;
  }
  return true;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (space != 0) words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

struct PersonName {
  std::string_view family;
  std::string_view given;
};

// "Mustermann, Max" and "Max Mustermann" (also with a middle name: "Max Otto Mustermann");
// anything else -- a company, a role, a single word -- is no split name.
std::optional<PersonName> SplitName(std::string_view name) {
  const auto allNameWords = [](std::string_view part, std::size_t most) {
    const std::vector<std::string_view> words = Words(part);
    if (words.empty() || words.size() > most) return false;
    for (const std::string_view word : words) {
      if (!NameWord(word)) return false;
    }
    return true;
  };
  if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
    const std::string_view family = Trimmed(name.substr(0, comma));
    const std::string_view given = Trimmed(name.substr(comma + 1));
    if (!allNameWords(family, 2) || !allNameWords(given, 2)) return std::nullopt;
    return PersonName{family, given};
  }
  const std::vector<std::string_view> words = Words(name);
  if (words.size() < 2 || words.size() > 3 || !allNameWords(name, 3)) return std::nullopt;
  const std::string_view family = words.back();
  const std::string_view given = Trimmed(name.substr(0, static_cast<std::size_t>(family.data() - name.data())));
  return PersonName{family, given};
}

class VCardSink final : public ListSink {
 public:
  void Row(std::string& out, const ListRow& row) override {
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    const std::string_view name = Blank(row.name) ? std::string_view() : Trimmed(row.name, " \t\r\n");
    line_ = "FN:";
    AppendText(line_, name.empty() ? row.address : name);
    AppendFolded(out, line_);
    line_ = "N:";
    if (const std::optional<PersonName> split = SplitName(name)) {
      AppendText(line_, split->family);
      line_ += ';';
      AppendText(line_, split->given);
      line_ += ";;;";
    } else {
      line_ += ";;;;";
    }
    AppendFolded(out, line_);
    line_ = "EMAIL:";
    AppendText(line_, row.address);
    AppendFolded(out, line_);
    out += "END:VCARD\r\n";
  }

 private:
  std::string line_;
};

}  // namespace

std::unique_ptr<ListSink> MakeVCardSink(Destination /*destination*/) { return std::make_unique<VCardSink>(); }

}  // namespace quorvex
