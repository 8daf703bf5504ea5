// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/scanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
#include <emmintrin.h>
#endif

#include "extraction/address_rules.h"
#include "extraction/display_name.h"
#include "extraction/today_scanner.h"

namespace quorvex {

namespace {

// What a byte is to the scanner once capitals are folded. Folding on the fly through a table
// spares a lower-cased copy of a file that may be hundreds of megabytes long.
enum class ByteKind : unsigned char { Separator, Alnum, Special };

struct ByteTables {
  std::array<char, 256> folded{};
  std::array<ByteKind, 256> kind{};
};

constexpr ByteTables BuildByteTables() {
  ByteTables tables;
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    tables.folded[static_cast<std::size_t>(code)] = c;
    tables.kind[static_cast<std::size_t>(code)] = IsAlnumChar(c)     ? ByteKind::Alnum
                                                  : IsAddressChar(c) ? ByteKind::Special
                                                                     : ByteKind::Separator;
  }
  return tables;
}

constexpr ByteTables kByteTables = BuildByteTables();

ByteKind KindOf(char c) { return kByteTables.kind[static_cast<unsigned char>(c)]; }
char Folded(char c) { return kByteTables.folded[static_cast<unsigned char>(c)]; }
bool IsRunByte(char c) { return KindOf(c) != ByteKind::Separator; }

// Where the run of address bytes that ends just before end begins, at from at the earliest.
// Runs are walked sixteen bytes at a time where the text allows: byte by byte, the end of each
// of the two walks per "@" is a mispredicted branch (bench/scan_bench, BM_ScanOneAtPerKilobyte).
std::size_t RunStart(const char* data, std::size_t from, std::size_t end);
// Where the run of address bytes that begins at begin ends, at size at the latest.
std::size_t RunEnd(const char* data, std::size_t begin, std::size_t size);

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
// Bit i set when byte i of the sixteen is no address byte (KindOf gives Separator).
unsigned SeparatorMask(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Bytes from 0x80 up are negative to the signed compares and fall outside every range.
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower));
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), bytes));
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
  const __m128i run = _mm_or_si128(_mm_or_si128(letter, digit), special);
  return ~static_cast<unsigned>(_mm_movemask_epi8(run)) & 0xFFFFu;
}

std::size_t RunStart(const char* data, std::size_t from, std::size_t end) {
  // No run at all ("@@", "<@") or a run of one byte, as text that is no address has them,
  // costs a byte or two.
  if (end <= from || !IsRunByte(data[end - 1])) return end;
  if (end - 1 <= from || !IsRunByte(data[end - 2])) return end - 1;
  // Sixteen bytes before end are read even below from, as long as they lie in the text.
  while (end >= 16 && end > from) {
    const unsigned separators = SeparatorMask(data + end - 16);
    if (separators != 0) {
      const std::size_t start = end - 16 + static_cast<std::size_t>(32 - __builtin_clz(separators));
      return start > from ? start : from;
    }
    end -= 16;
  }
  while (end > from && IsRunByte(data[end - 1])) --end;
  return end > from ? end : from;
}

std::size_t RunEnd(const char* data, std::size_t begin, std::size_t size) {
  if (begin >= size || !IsRunByte(data[begin])) return begin;
  if (begin + 1 >= size || !IsRunByte(data[begin + 1])) return begin + 1;
  while (size - begin >= 16) {
    const unsigned separators = SeparatorMask(data + begin);
    if (separators != 0) return begin + static_cast<std::size_t>(__builtin_ctz(separators));
    begin += 16;
  }
  while (begin < size && IsRunByte(data[begin])) ++begin;
  return begin;
}
#else
std::size_t RunStart(const char* data, std::size_t from, std::size_t end) {
  while (end > from && IsRunByte(data[end - 1])) --end;
  return end;
}

std::size_t RunEnd(const char* data, std::size_t begin, std::size_t size) {
  while (begin < size && IsRunByte(data[begin])) ++begin;
  return begin;
}
#endif

// The first "@" in [from, end), from < end. One right at the start is taken without memchr,
// whose set-up per call dominates a run of "@" (BM_ScanOnlyAtSigns); elsewhere this changes
// nothing.
const char* FindAtSign(const char* from, const char* end) {
  if (*from == '@') return from;
  return static_cast<const char*>(std::memchr(from, '@', static_cast<std::size_t>(end - from)));
}

// TrimToAlnum on a run of the unfolded text, without copying it.
std::string_view TrimmedRun(std::string_view run) {
  std::size_t first = 0;
  while (first < run.size() && KindOf(run[first]) != ByteKind::Alnum) ++first;
  std::size_t last = run.size();
  while (last > first && KindOf(run[last - 1]) != ByteKind::Alnum) --last;
  return run.substr(first, last - first);
}

// Copies the folded part to write; false when two of ".", "-", "_" stand side by side in it.
// Both parts are trimmed to a letter or digit at each end, so checking them one by one is the
// same as checking local part and domain part joined.
bool CopyFoldedPart(std::string_view part, char*& write) {
  bool previousWasSpecial = false;
  for (const char c : part) {
    const bool special = KindOf(c) == ByteKind::Special;
    if (special && previousWasSpecial) return false;
    previousWasSpecial = special;
    *write++ = Folded(c);
  }
  return true;
}

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
// An address up to this long whose two parts meet at its "@" (neither was trimmed there) is
// checked and folded sixteen bytes at a time: byte by byte, the rules' checks cost more than
// finding the address (BM_ScanDenseAddresses).
constexpr std::size_t kQuickSpan = 64;
#else
constexpr std::size_t kQuickSpan = 0;
#endif

// Where a quickly built address is written; the scan hands it to the sink from there.
struct QuickAddress {
  alignas(16) char bytes[kQuickSpan > 0 ? kQuickSpan : 1];
};

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
// BuildValidAddress for the span of such an address: its local part, the "@" at index at, its
// domain part, both parts trimmed already and at least one byte long. The span is read in
// whole pieces of sixteen bytes straight from the text where the text goes on that far:
// copied into place first, each piece waited for the copy's stores to reach it.
bool BuildQuickly(const char* span, std::size_t size, std::size_t at, const char* textEnd, QuickAddress& out) {
  const std::size_t read = (size + 15) & ~std::size_t{15};
  alignas(16) char copied[kQuickSpan];
  const char* from = span;
  if (static_cast<std::size_t>(textEnd - span) < read) {
    std::memset(copied, 0, sizeof copied);
    std::memcpy(copied, span, size);
    from = copied;
  }
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  std::uint64_t specials = 0;
  std::uint64_t underscores = 0;
  std::uint64_t dots = 0;
  for (std::size_t offset = 0; offset < size; offset += 16) {
    // Zeros from the span's end on: no byte the checks below look for.
    const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(size - offset)), places);
    const __m128i chunk =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + offset)), inside);
    const __m128i dot = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('.'));
    const __m128i underscore = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('_'));
    const __m128i special = _mm_or_si128(_mm_or_si128(dot, underscore), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('-')));
    const __m128i capital =
        _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('A' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('Z' + 1), chunk));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.bytes + offset),
                    _mm_or_si128(chunk, _mm_and_si128(capital, _mm_set1_epi8(0x20))));
    dots |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(dot))) << offset;
    underscores |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(underscore))) << offset;
    specials |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(special))) << offset;
  }
  // The "@" is no special, so two specials side by side stand in one part; in the domain part
  // no "_", and at least one ".", the last of which begins the top-level label.
  const std::uint64_t domain = ~((std::uint64_t{2} << at) - 1);  // at <= size - 2 <= 62
  if ((specials & (specials >> 1)) != 0 || (underscores & domain) != 0) return false;
  dots &= domain;
  if (dots == 0) return false;
  const auto lastDot = static_cast<std::size_t>(63 - __builtin_clzll(dots));
  return IsAcceptedTopLevel(std::string_view(out.bytes + lastDot + 1, size - lastDot - 1));
}
#endif

// The lower-case address built from the two runs, in quick or in slow; empty when the
// candidate is not valid. textEnd: where the scanned text ends, for reading ahead of the runs.
std::string_view BuildValidAddress(std::string_view localRun, std::string_view domainRun, const char* textEnd,
                                   QuickAddress& quick, std::string& slow) {
  const std::string_view local = TrimmedRun(localRun);
  const std::string_view domain = TrimmedRun(domainRun);
  if (local.size() < 2 || domain.empty()) return {};
  if (local.size() > kLongestLocalPart || domain.size() > kLongestDomainPart) return {};
  const std::size_t size = local.size() + 1 + domain.size();
#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
  if (local.data() + local.size() + 1 == domain.data() && size <= kQuickSpan) {
    if (!BuildQuickly(local.data(), size, local.size(), textEnd, quick)) return {};
    return std::string_view(quick.bytes, size);
  }
#else
  (void)textEnd;
  (void)quick;
#endif

  // Sized once and written through a pointer, not a push_back per byte with its check for room.
  slow.resize(size);
  char* write = slow.data();
  if (!CopyFoldedPart(local, write)) return {};
  *write++ = '@';

  // The domain in the same pass as its copy: no two specials side by side, no "_", and where
  // its last "." stands (never at its end: the part is trimmed to a letter or digit).
  const char* lastDot = nullptr;
  bool previousWasSpecial = false;
  for (const char c : domain) {
    if (KindOf(c) == ByteKind::Special) {
      if (previousWasSpecial || c == '_') return {};
      previousWasSpecial = true;
      if (c == '.') lastDot = write;
    } else {
      previousWasSpecial = false;
    }
    *write++ = Folded(c);
  }
  if (lastDot == nullptr) return {};
  if (!IsAcceptedTopLevel(std::string_view(lastDot + 1, static_cast<std::size_t>(write - lastDot - 1)))) return {};
  return slow;
}

}  // namespace

ScanSummary ScanText(std::string_view text, AddressSink& sink) {
  ScanSummary summary;
  const char* const data = text.data();
  const std::size_t size = text.size();
  QuickAddress quick;
  std::string slow;
  std::string name;

  // The byte before the search position is always a separator (the "@" just looked at, or
  // the byte that ended the last domain run), so no local run reaches back past it: every
  // byte is walked at most twice, once by memchr and once as part of a run.
  std::size_t searchFrom = 0;
  while (searchFrom < size) {
    const char* const found = FindAtSign(data + searchFrom, data + size);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(found - data);
    ++summary.atSigns;

    const std::size_t localStart = RunStart(data, searchFrom, at);
    if (localStart == at) {
      searchFrom = at + 1;
      continue;
    }

    const std::size_t domainEnd = RunEnd(data, at + 1, size);
    // The byte that ended the domain run is passed over, even when it is a second "@".
    searchFrom = domainEnd + 1;

    const std::string_view localRun = text.substr(localStart, at - localStart);
    const std::string_view domainRun = text.substr(at + 1, domainEnd - at - 1);
    const std::string_view address = BuildValidAddress(localRun, domainRun, data + size, quick, slow);
    if (address.empty()) continue;

    ++summary.addresses;
    const bool goOn = sink.wantsNames ? sink.TakeNamed(address, DisplayNameAt(text, localStart, domainEnd, name))
                                      : sink.Take(address);
    if (!goOn) {
      summary.stopped = true;
      break;
    }
  }
  return summary;
}

ScanSummary ScanText(std::string_view text, AddressSink& sink, AddressRules rules) {
  if (rules == AddressRules::Classic) return ScanText(text, sink);
  TodayLook look;
  return ScanTextToday(text, sink, look);
}

}  // namespace quorvex
