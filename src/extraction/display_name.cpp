// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/display_name.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvex {
namespace {

// How far before the address a name, its quotes or its header field are looked for.
constexpr std::size_t kLookBack = 512;
// Outside a header, the longest phrase before <...> that may be a name (three words).
constexpr std::size_t kLongestPlainName = 96;
// Lines of a folded header looked back over to find its field name.
constexpr int kMostFoldedLines = 8;

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The start of the line that holds position, not before lower.
std::size_t LineStart(std::string_view text, std::size_t position, std::size_t lower) {
  if (position <= lower) return position;
  const void* lineFeed = ::memrchr(text.data() + lower, '\n', position - lower);
  return lineFeed == nullptr ? lower : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1;
}

// Whether the line at start begins with one of the header fields that name people.
bool PeopleField(std::string_view text, std::size_t start) {
  static constexpr std::array<std::string_view, 5> kFields{"from:", "to:", "cc:", "reply-to:", "sender:"};
  for (const std::string_view field : kFields) {
    if (text.size() - start < field.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < field.size() && same; ++i) same = Lower(text[start + i]) == field[i];
    if (same) return true;
  }
  return false;
}

// The start of the header line that holds position, when it is one of the people fields
// (a folded line's continuations begin with a blank); npos otherwise.
std::size_t PeopleHeaderStart(std::string_view text, std::size_t position, std::size_t lower) {
  std::size_t start = LineStart(text, position, lower);
  for (int folded = 0; folded < kMostFoldedLines; ++folded) {
    if (start < text.size() && !Blank(text[start])) break;
    if (start <= lower) return std::string_view::npos;
    start = LineStart(text, start - 1, lower);
  }
  if (start > lower || start == 0 || (start > 0 && text[start - 1] == '\n')) {
    if (PeopleField(text, start)) return start;
  }
  return std::string_view::npos;
}

// The name cleaned into scratch: blanks and line breaks one space, trimmed, quotes' escapes
// undone when quoted, cut to kMostNameBytes at a character's start; empty when it holds "@".
std::string_view Cleaned(std::string_view raw, bool quoted, std::string& scratch) {
  scratch.clear();
  bool space = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (quoted && c == '\\' && i + 1 < raw.size()) c = raw[++i];
    if (Space(c)) {
      space = !scratch.empty();
      continue;
    }
    if (c == '@') return {};
    if (space) scratch += ' ';
    space = false;
    scratch += c;
  }
  if (scratch.size() > kMostNameBytes) {
    std::size_t cut = kMostNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(scratch[cut]) & 0xC0U) == 0x80U) --cut;
    scratch.resize(cut);
    while (!scratch.empty() && scratch.back() == ' ') scratch.pop_back();
  }
  return scratch;
}

// Outside a header a phrase before <...> is taken only when it looks like a name: one to
// three words without digits, each beginning with a capital (or a letter beyond ASCII), bar a
// particle such as "von" inside it. "Am 3. Mai schrieb Max Mustermann <...>" and "Schreiben
// Sie an <...>" are sentences.
bool LooksLikeName(std::string_view phrase) {
  static constexpr std::array<std::string_view, 12> kParticles{"von", "van", "de", "der", "den", "del",
                                                               "di",  "da",  "du", "zu",  "ten", "la"};
  int words = 0;
  std::size_t at = 0;
  while (at < phrase.size()) {
    if (Space(phrase[at])) {
      ++at;
      continue;
    }
    std::size_t wordEnd = at;
    while (wordEnd < phrase.size() && !Space(phrase[wordEnd])) ++wordEnd;
    const std::string_view word = phrase.substr(at, wordEnd - at);
    at = wordEnd;
    if (word.find_first_of("0123456789") != std::string_view::npos) return false;
    const auto first = static_cast<unsigned char>(word.front());
    const bool capital = (first >= 'A' && first <= 'Z') || first >= 0x80;
    const bool particle =
        words > 0 && std::find(kParticles.begin(), kParticles.end(), word) != kParticles.end();
    if (!capital && !particle) return false;
    ++words;
  }
  return words >= 1 && words <= 3;
}

// "Name" <address>: the quoted string that ends just before the blanks before "<", its quotes
// not counted; npos for the opening quote when there is none.
std::size_t OpeningQuote(std::string_view text, std::size_t closing, std::size_t lower) {
  for (std::size_t i = closing; i-- > lower;) {
    if (text[i] != '"') continue;
    std::size_t backslashes = 0;
    while (i - backslashes > lower && text[i - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view DisplayNameAt(std::string_view text, std::size_t begin, std::size_t end, std::string& scratch) {
  if (begin > end || end > text.size()) return {};
  // Most addresses stand bare: only "<" before and ">" after, or "(" after, can carry a name,
  // and only then is the line looked at.
  const bool angled = begin > 0 && text[begin - 1] == '<' && end < text.size() && text[end] == '>';
  std::size_t open = end;
  while (!angled && open < text.size() && open - end < kLookBack && Blank(text[open])) ++open;
  if (!angled && (open >= text.size() || text[open] != '(')) return {};

  const std::size_t lower = begin > kLookBack ? begin - kLookBack : 0;
  const std::size_t header = PeopleHeaderStart(text, begin, lower);
  const bool inHeader = header != std::string_view::npos;

  if (angled) {
    std::size_t phraseEnd = begin - 1;
    while (phraseEnd > lower && (inHeader ? Space(text[phraseEnd - 1]) : Blank(text[phraseEnd - 1]))) --phraseEnd;
    if (phraseEnd > lower && text[phraseEnd - 1] == '"') {
      const std::size_t opening = OpeningQuote(text, phraseEnd - 1, inHeader ? header : lower);
      if (opening == std::string_view::npos) return {};
      return Cleaned(text.substr(opening + 1, phraseEnd - 1 - opening - 1), true, scratch);
    }
    // The phrase goes back to what separates it from the field name or another address.
    std::size_t phraseBegin = phraseEnd;
    const std::size_t floor = inHeader ? header : LineStart(text, begin, lower);
    // Outside a header a name is a few words: a longer phrase is a sentence, and is not
    // walked to its start.
    const std::size_t stop = inHeader || phraseEnd - floor <= kLongestPlainName ? floor : phraseEnd - kLongestPlainName;
    while (phraseBegin > stop) {
      const char c = text[phraseBegin - 1];
      if (c == ',' || c == ':' || c == ';' || c == '<' || c == '>' || c == '"' || c == '(' || c == ')' ||
          (!inHeader && (c == '\n' || c == '\r'))) {
        break;
      }
      --phraseBegin;
    }
    const std::string_view phrase = text.substr(phraseBegin, phraseEnd - phraseBegin);
    if (!inHeader) {
      // At the line's start, or after a comma that ends another address.
      if (phraseBegin == stop && stop != floor) return {};
      const bool lineStart = phraseBegin == floor && (floor == 0 || text[floor - 1] == '\n' || floor > lower);
      const bool afterComma = phraseBegin > floor && text[phraseBegin - 1] == ',';
      if (!(lineStart || afterComma) || !LooksLikeName(phrase)) return {};
    }
    return Cleaned(phrase, false, scratch);
  }

  if (inHeader) {
    // The old form: the address, then the name as a comment.
    const std::size_t close = text.find(')', open);
    if (close == std::string_view::npos || close - open > kLookBack) return {};
    const std::string_view comment = text.substr(open + 1, close - open - 1);
    if (comment.find_first_of("\r\n(") != std::string_view::npos) return {};
    return Cleaned(comment, false, scratch);
  }
  return {};
}

}  // namespace quorvex
