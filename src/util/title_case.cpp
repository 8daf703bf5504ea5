// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/title_case.h"

#include <locale.h>
#include <wctype.h>

#include "util/utf8.h"

namespace quorvex {

namespace {

// Letter classes and case rules come from the C library's Unicode tables. The locale is
// made once and kept for the life of the process; the _l functions need no global locale,
// so this is safe from any thread.
locale_t UnicodeLocale() {
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsLetter(char32_t c) {
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return IsAsciiLetter(c);
  return iswalpha_l(static_cast<wint_t>(c), locale) != 0;
}

char32_t ToUpper(char32_t c) {
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

char32_t ToLower(char32_t c) {
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

// A case mapping must give a code point we can write back; anything else keeps the original.
char32_t Checked(char32_t mapped, char32_t original) {
  const bool writable = mapped <= 0x10FFFF && !(mapped >= 0xD800 && mapped <= 0xDFFF);
  return writable ? mapped : original;
}

}  // namespace

bool IsLetterChar(std::string_view text) {
  if (text.empty()) return false;
  const utf8::Decoded first = utf8::DecodeAt(text, 0);
  return first.valid && IsLetter(first.codePoint);
}

std::string TitleCaseWords(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  bool previousIsLetter = false;
  for (std::size_t position = 0; position < text.size();) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      // ASCII gets the same answers from the tables of C.UTF-8, answered here without asking
      // them: a window taking in a tree of small mails title-cases every file's name.
      char c = static_cast<char>(byte);
      const auto upper = [](char letter) {
        return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
      };
      c = position == 0 ? upper(c) : ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
      const bool isLetter = IsAsciiLetter(static_cast<char32_t>(c));
      if (position != 0 && isLetter && !previousIsLetter) c = upper(c);
      result.push_back(c);
      previousIsLetter = isLetter;
      ++position;
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, position);
    if (!decoded.valid) {
      // Not UTF-8: not a letter, and copied as it stands.
      result.push_back(text[position]);
      previousIsLetter = false;
      position += decoded.length;
      continue;
    }
    const char32_t original = decoded.codePoint;
    // First the whole text: first character upper, all others lower. Then every letter that
    // follows a non-letter is raised again, judged on the already cased characters.
    char32_t cased = Checked(position == 0 ? ToUpper(original) : ToLower(original), original);
    const bool isLetter = IsLetter(cased);
    if (position != 0 && isLetter && !previousIsLetter) cased = Checked(ToUpper(cased), cased);
    utf8::Append(result, cased);
    previousIsLetter = isLetter;
    position += decoded.length;
  }
  return result;
}

}  // namespace quorvex
