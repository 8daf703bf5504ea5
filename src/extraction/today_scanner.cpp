// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/today_scanner.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "extraction/address_letters.h"
#include "extraction/display_name.h"
#include "extraction/today_top_levels.h"
#include "util/utf8.h"

namespace quorvex {

namespace {

constexpr std::size_t kMostLocal = 64;
constexpr std::size_t kMostDomain = 253;
constexpr std::size_t kMostLabel = 63;

// The walk back from an "@" ends once the local part is 8 bytes too long, after it stepped
// over a letter of up to 4 bytes, and a soft line break is looked for in the 3 bytes before
// it; the walk ahead ends once the domain is 9 bytes too long, and a letter read there or the
// line end after an "=" reach up to 4 bytes further.
static_assert(kMostLocal + 8 + 4 + 3 < kTodayReachBack);
static_assert(kMostDomain + 9 + 4 + 1 < kTodayReachAhead);

// What an ASCII byte is to today's rules. Bytes from 0x80 on are looked at as UTF-8.
enum Kind : unsigned char {
  kSeparator = 0,
  kDomainByte = 1,  // letters, digits, "-": in a label and in a local part
  kDot = 2,
  kLocalOnly = 3,   // the other characters of an unquoted local part, "_" among them
  kAt = 4,
  kHigh = 5,        // 0x80 and up
};

constexpr std::array<Kind, 256> BuildKinds() {
  std::array<Kind, 256> kinds{};
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    Kind kind = kSeparator;
    if (code >= 0x80) {
      kind = kHigh;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
      kind = kDomainByte;
    } else if (c == '.') {
      kind = kDot;
    } else if (c == '@') {
      kind = kAt;
    } else if (std::string_view("!#$%&'*+/=?^_`{|}~").find(c) != std::string_view::npos) {
      kind = kLocalOnly;
    }
    kinds[static_cast<std::size_t>(code)] = kind;
  }
  return kinds;
}

constexpr std::array<Kind, 256> kKinds = BuildKinds();

Kind KindOf(char c) { return kKinds[static_cast<unsigned char>(c)]; }

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Apostrophes that stand between the letters of a name (O’Brien) without being letters.
bool IsNameApostrophe(char32_t c) { return c == 0x2019; }

// Where the local part that ends before at begins, walking back no further than floor; npos
// when the candidate is to be left out whole.
constexpr std::size_t kLeftOut = static_cast<std::size_t>(-1);

std::size_t LocalStart(const char* data, std::size_t floor, std::size_t at) {
  std::size_t start = at;
  while (start > floor) {
    const char c = data[start - 1];
    const Kind kind = KindOf(c);
    if (c == '/' || c == '=') {
      // "/" and "=" end what stands before an address in running text, in a path or URL
      // ("lists.debian.org/debian-gcc@lists.debian.org") or as a key ("DEBEMAIL=jhm@cistron.nl",
      // "/emailAddress=support@cacert.org"); the standard allows both in a local part, but
      // there they are all but unseen. An "=" with two hex digits is quoted-printable's escape
      // of a byte of the word ("J=C3=BCrgen"): the word is cut, and the candidate left out.
      if (c == '=' && start + 1 < at && IsUpperHex(data[start]) && IsUpperHex(data[start + 1])) return kLeftOut;
      break;
    }
    if (kind == kDomainByte || kind == kDot || kind == kLocalOnly) {
      --start;
    } else if (kind == kAt) {
      return kLeftOut;  // what would be a local part is the tail of another address's domain
    } else if (kind == kSeparator) {
      break;
    } else {
      // The code point ending here: back over its continuation bytes to its first byte.
      std::size_t first = start - 1;
      while (first > floor && start - first < 4 && IsContinuation(data[first])) --first;
      const std::string_view sequence(data + first, start - first);
      const utf8::Decoded decoded = utf8::DecodeAt(sequence, 0);
      if (!decoded.valid || decoded.length != sequence.size()) return kLeftOut;  // no valid UTF-8: a word's middle
      if (IsAddressLetter(decoded.codePoint)) {
        start = first;
      } else if (!IsAddressSeparator(decoded.codePoint) ||
                 (IsNameApostrophe(decoded.codePoint) && first > floor && KindOf(data[first - 1]) != kSeparator)) {
        return kLeftOut;  // part of a word the rules cannot judge
      } else {
        break;  // a quotation mark, a space or a symbol ends the local part
      }
    }
    if (at - start > kMostLocal + 8) return kLeftOut;  // too long even after the trim below
  }
  // Quotation marks and an ellipsis before an address are no part of it.
  while (start < at && (data[start] == '.' || data[start] == '\'' || data[start] == '`' || data[start] == '*')) {
    ++start;
  }
  return start;
}

// Where the domain that begins at begin ends, walking no further than end; npos when the
// candidate is to be left out whole.
std::size_t DomainEnd(const char* data, std::size_t begin, std::size_t end) {
  std::size_t stop = begin;
  while (stop < end) {
    const Kind kind = KindOf(data[stop]);
    if (kind == kDomainByte || kind == kDot) {
      ++stop;
    } else if (kind == kHigh) {
      const utf8::Decoded decoded = utf8::DecodeAt(std::string_view(data + stop, end - stop), 0);
      if (!decoded.valid) return kLeftOut;
      if (!IsAddressLetter(decoded.codePoint)) {
        if (!IsAddressSeparator(decoded.codePoint) ||
            (IsNameApostrophe(decoded.codePoint) && stop + decoded.length < end &&
             KindOf(data[stop + decoded.length]) != kSeparator)) {
          return kLeftOut;
        }
        break;
      }
      stop += decoded.length;
    } else if (kind == kAt || data[stop] == '_') {
      return kLeftOut;  // joined to more of the same word
    } else if (data[stop] == '=' && stop + 1 < end && (data[stop + 1] == '\r' || data[stop + 1] == '\n')) {
      return kLeftOut;  // wrapped by quoted-printable: the domain goes on in the next line
    } else {
      break;
    }
    if (stop - begin > kMostDomain + 8) return kLeftOut;
  }
  return stop;
}

// The byte `back` places before position, from the piece or from what came before it.
char ByteBefore(std::string_view piece, const TodayLook& look, std::size_t position, std::size_t back) {
  if (position >= back) return piece[position - back];
  const std::size_t missing = back - position;  // 1 to 3: look.before[3 - missing]
  return missing <= 3 ? look.before[3 - missing] : '\0';
}

// A quoted-printable soft line break ("=" and a line end) right before position: what follows
// is the rest of a word that the encoding wrapped.
bool AfterSoftBreak(std::string_view piece, const TodayLook& look, std::size_t position) {
  const char last = ByteBefore(piece, look, position, 1);
  if (last == '\r') return ByteBefore(piece, look, position, 2) == '=';
  if (last != '\n') return false;
  const char second = ByteBefore(piece, look, position, 2);
  return second == '=' || (second == '\r' && ByteBefore(piece, look, position, 3) == '=');
}

void KeepLastBytes(TodayLook& look, std::string_view piece) {
  for (const char c : piece.substr(piece.size() > 3 ? piece.size() - 3 : 0)) {
    look.before[0] = look.before[1];
    look.before[1] = look.before[2];
    look.before[2] = c;
  }
}

bool LocalPartValid(std::string_view local) {
  if (local.empty() || local.size() > kMostLocal) return false;
  if (local.front() == '.' || local.back() == '.') return false;
  return local.find("..") == std::string_view::npos;
}

// "2x", "3x": the scale of a picture drawn for dense screens, as in "icon@2x.zip".
bool IsScaleMark(std::string_view label) {
  if (label.size() < 2 || (label.back() != 'x' && label.back() != 'X')) return false;
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] < '0' || label[i] > '9') return false;
  }
  return true;
}

// The domain, trimmed of a full stop or "-" behind it already, checked label by label; its
// last label (folded) in topLevel.
bool DomainValid(std::string_view domain, std::string& topLevel) {
  if (domain.empty() || domain.size() > kMostDomain) return false;
  std::size_t labels = 0;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', begin);
    const std::string_view label = domain.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
    if (label.empty() || label.size() > kMostLabel || label.front() == '-' || label.back() == '-') return false;
    ++labels;
    if (dot == std::string_view::npos) {
      if (labels < 2) return false;
      topLevel.assign(label);
      FoldAddressText(topLevel);
      return IsTodayTopLevel(topLevel);
    }
    if (labels == 1 && IsScaleMark(label) && domain.find('.', dot + 1) == std::string_view::npos) return false;
    begin = dot + 1;
  }
}

}  // namespace

bool IsTodayCutByte(char c) noexcept { return KindOf(c) == kSeparator; }

ScanSummary ScanTextToday(std::string_view piece, AddressSink& sink, TodayLook& look, std::size_t firstAt, std::size_t endAt) {
  ScanSummary summary;
  const char* const data = piece.data();
  const std::size_t size = piece.size();
  const std::size_t judgedEnd = std::min(endAt, size);
  IdHeaderTracker headers(piece, look.headers);
  std::string address;
  std::string topLevel;
  std::string name;

  std::size_t searchFrom = firstAt;
  while (searchFrom < judgedEnd) {
    const void* found = std::memchr(data + searchFrom, '@', judgedEnd - searchFrom);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    ++summary.atSigns;
    searchFrom = at + 1;

    const std::size_t localStart = LocalStart(data, 0, at);
    if (localStart == kLeftOut || localStart == at || AfterSoftBreak(piece, look, localStart)) continue;
    const std::size_t domainStop = DomainEnd(data, at + 1, size);
    if (domainStop == kLeftOut) continue;
    searchFrom = domainStop > at + 1 ? domainStop : at + 1;

    std::size_t domainEnd = domainStop;
    // A full stop or dash behind an address belongs to the sentence.
    while (domainEnd > at + 1 && (data[domainEnd - 1] == '.' || data[domainEnd - 1] == '-')) --domainEnd;
    const std::string_view local(data + localStart, at - localStart);
    const std::string_view domain(data + at + 1, domainEnd - at - 1);
    if (!LocalPartValid(local) || !DomainValid(domain, topLevel)) continue;
    if (headers.InIdHeader(localStart)) continue;

    address.assign(local);
    address.push_back('@');
    address.append(domain);
    FoldAddressText(address);
    ++summary.addresses;
    const bool goOn = sink.wantsNames ? sink.TakeNamed(address, DisplayNameAt(piece, localStart, domainStop, name))
                                      : sink.Take(address);
    if (!goOn) {
      summary.stopped = true;
      break;
    }
  }
  look.headers = headers.After();
  KeepLastBytes(look, piece);
  return summary;
}

void TodayLook::PassOver(std::string_view piece) noexcept {
  quorvex::PassOver(headers, piece);
  KeepLastBytes(*this, piece);
}

}  // namespace quorvex
