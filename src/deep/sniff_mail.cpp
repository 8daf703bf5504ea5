// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// A mail has no magic number: it is recognised by its header block. A text file of
// "Key: value" lines must not pass for one, since a mail's raw bytes are not scanned, so two
// fields that mails carry are asked for, one of them a field no other text starts with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deep/sniff_details.h"

namespace quorvex::deep {

namespace {

struct KnownField {
  std::string_view name;  // lower case
  bool onlyInMail;
};

constexpr std::array<KnownField, 24> kKnownFields = {{
    {"from", true},         {"date", true},          {"received", true},
    {"return-path", true},  {"message-id", true},    {"mime-version", true},
    {"delivered-to", true}, {"x-original-to", true}, {"dkim-signature", true},
    {"x-mailer", true},     {"in-reply-to", true},   {"envelope-to", true},
    {"to", false},          {"cc", false},           {"bcc", false},
    {"subject", false},     {"reply-to", false},     {"sender", false},
    {"content-type", false}, {"content-transfer-encoding", false}, {"references", false},
    {"user-agent", false},  {"thread-topic", false}, {"authentication-results", false},
}};

bool IsFieldNameChar(char c) { return c > 32 && c < 127 && c != ':'; }

// Every file of a plain intake passes through here, so a field name is compared in place
// rather than copied and lower-cased first.
bool SameFieldName(std::string_view name, std::string_view lowerKnown) {
  if (name.size() != lowerKnown.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (lower != lowerKnown[i]) return false;
  }
  return true;
}

}  // namespace

bool LooksLikeMail(std::string_view head) {
  std::size_t known = 0;
  bool onlyInMail = false;
  std::uint32_t seen = 0;  // one bit per known field, so a repeated field counts once
  bool any = false;
  std::size_t pos = 0;
  while (pos < head.size()) {
    const std::size_t lineEnd = head.find('\n', pos);
    if (lineEnd == std::string_view::npos) break;  // cut by the end of head: judge what came
    std::string_view line = head.substr(pos, lineEnd - pos);
    pos = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // the end of the header block
    if (line.front() == ' ' || line.front() == '\t') {
      if (!any) return false;
      continue;
    }
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && IsFieldNameChar(line[nameEnd])) ++nameEnd;
    if (nameEnd == 0 || nameEnd == line.size() || line[nameEnd] != ':') return false;
    any = true;
    const std::string_view name = line.substr(0, nameEnd);
    for (std::size_t i = 0; i < kKnownFields.size(); ++i) {
      if ((seen & (1u << i)) != 0 || !SameFieldName(name, kKnownFields[i].name)) continue;
      seen |= 1u << i;
      ++known;
      onlyInMail = onlyInMail || kKnownFields[i].onlyInMail;
    }
  }
  return known >= 2 && onlyInMail;
}

bool LooksLikeMbox(std::string_view head) {
  if (head.substr(0, 5) != "From ") return false;
  const std::size_t lineEnd = head.find('\n');
  return lineEnd != std::string_view::npos && LooksLikeMail(head.substr(lineEnd + 1));
}

bool LooksLikeXml(std::string_view head) {
  if (head.substr(0, 3) == "\xef\xbb\xbf") head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && head[first] == '<';
}

}  // namespace quorvex::deep
