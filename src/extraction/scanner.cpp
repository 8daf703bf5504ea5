// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/scanner.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "extraction/address_rules.h"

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

// The first "@" in [from, end), from < end. One right at the start is taken without memchr,
// whose set-up per call made a run of "@" four times slower; elsewhere this changes nothing.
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

// Builds the lower-case address from the two runs into out when the candidate is valid.
bool BuildValidAddress(std::string_view localRun, std::string_view domainRun, std::string& out) {
  const std::string_view local = TrimmedRun(localRun);
  const std::string_view domain = TrimmedRun(domainRun);
  if (local.size() < 2 || domain.empty()) return false;

  // Sized once and written through a pointer: a push_back per byte took twice as long on
  // text dense with addresses.
  out.resize(local.size() + 1 + domain.size());
  char* write = out.data();
  if (!CopyFoldedPart(local, write)) return false;
  *write++ = '@';
  if (!CopyFoldedPart(domain, write)) return false;

  const std::string_view foldedDomain = std::string_view{out}.substr(local.size() + 1);
  if (foldedDomain.find('_') != std::string_view::npos) return false;
  const std::size_t lastDot = foldedDomain.rfind('.');
  if (lastDot == std::string_view::npos) return false;
  return IsAcceptedTopLevel(foldedDomain.substr(lastDot + 1));
}

}  // namespace

ScanSummary ScanText(std::string_view text, const FilterSettings& filters, AddressSink& sink) {
  ScanSummary summary;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::string address;

  // The byte before the search position is always a separator (the "@" just looked at, or
  // the byte that ended the last domain run), so no local run reaches back past it: every
  // byte is walked at most twice, once by memchr and once as part of a run.
  std::size_t searchFrom = 0;
  while (searchFrom < size) {
    const char* const found = FindAtSign(data + searchFrom, data + size);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(found - data);
    ++summary.atSigns;

    std::size_t localStart = at;
    while (localStart > searchFrom && IsRunByte(data[localStart - 1])) --localStart;
    if (localStart == at) {
      searchFrom = at + 1;
      continue;
    }

    std::size_t domainEnd = at + 1;
    while (domainEnd < size && IsRunByte(data[domainEnd])) ++domainEnd;
    // The byte that ended the domain run is passed over, even when it is a second "@".
    searchFrom = domainEnd + 1;

    const std::string_view localRun = text.substr(localStart, at - localStart);
    const std::string_view domainRun = text.substr(at + 1, domainEnd - at - 1);
    if (!BuildValidAddress(localRun, domainRun, address) || !filters.Passes(address)) continue;

    ++summary.addresses;
    if (!sink.Take(address)) {
      summary.stopped = true;
      break;
    }
  }
  return summary;
}

}  // namespace quorvex
