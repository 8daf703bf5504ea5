// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The block list ("Sperrliste"): addresses and whole domains that never go into the list
// (people who unsubscribed, the company's own staff, "noreply@..."), read from files the user
// keeps: plain text with one entry per line, a CSV file with a column of addresses, or vCards
// with their EMAIL lines. An entry is an address ("max@firma.de") or a domain ("@firma.de"),
// which blocks every address whose domain is exactly that one.
//
// A file is taken whole or not at all: the first line that is no address ends the loading
// with a message naming the file and the line, and nothing of that file is kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/address_set.h"
#include "extraction/text_index.h"

namespace quorvex {

class BlockList {
 public:
  bool Empty() const noexcept { return addresses_.Size() == 0 && domains_.Size() == 0; }
  std::size_t AddressCount() const noexcept { return addresses_.Size(); }
  std::size_t DomainCount() const noexcept { return domains_.Size(); }

  // address: lower-case, as the list holds it.
  bool Blocks(std::string_view address) const noexcept { return Blocks(address, TextIndex::HashOf(address)); }
  // hash: TextIndex::HashOf(address), as the list's duplicate test makes it.
  bool Blocks(std::string_view address, std::uint64_t hash) const noexcept {
    if (addresses_.Size() != 0 && MayHold(hash) && addresses_.Contains(address, hash)) return true;
    if (domains_.Size() == 0) return false;
    const std::size_t at = address.rfind('@');
    return at != std::string_view::npos && domains_.Contains(address.substr(at + 1));
  }


  // blocked[i] tells whether addresses.At(first + i) is blocked, for every address from first
  // to end (lower-case, as the list holds them); the rest of blocked is left alone, and it must
  // hold at least end - first flags. The filter words of a stage of addresses are fetched
  // before any of them is tested, so that their waits for memory overlap.
  void Check(const AddressBatch& addresses, std::size_t first, std::size_t end, unsigned char* blocked) const noexcept;

  // Entries already checked (IsBlockEntry) and folded as the list folds addresses. Throws
  // std::bad_alloc.
  void Add(const AddressBatch& entries);

 private:
  // A scan meets many addresses and blocks few, and a list of a million addresses lies far
  // outside the processor's caches: most addresses are told apart by three bits of one word of
  // a table of two bytes per address (a Bloom filter, blocked by word so that a test is one
  // trip to memory, which Check starts ahead), before the set is asked. About one address in
  // two hundred that the list does not hold still asks the set.
  static std::uint64_t BitsOf(std::uint64_t hash) noexcept {
    return std::uint64_t{1} << (hash >> 46 & 63) | std::uint64_t{1} << (hash >> 52 & 63) |
           std::uint64_t{1} << (hash >> 58);
  }
  const std::uint64_t* WordOf(std::uint64_t hash) const noexcept { return &bits_[hash & wordMask_]; }
  bool MayHold(std::uint64_t hash) const noexcept {
    const std::uint64_t bits = BitsOf(hash);
    return (*WordOf(hash) & bits) == bits;
  }
  // The filter for n addresses, all of addresses_ in it.
  void RebuildFilter(std::size_t n);

  AddressSet addresses_;
  AddressSet domains_;  // the part behind "@"
  std::vector<std::uint64_t> bits_;
  std::uint64_t wordMask_ = 0;
  std::vector<std::uint64_t> hashes_;  // of every address, for rebuilding the filter as it grows
};

// "max@firma.de" or "@firma.de", as a line of a block list holds it once spaces are trimmed
// and capitals folded: one "@", a local part without spaces, controls, quotes or the brackets
// and separators of a mail header, and a domain of at least two labels that are not empty.
bool IsBlockEntry(std::string_view entry) noexcept;

struct BlockListError {
  enum class Kind {
    Missing,          // no file at the path
    Unreadable,       // it could not be opened or read
    Folder,           // the path names a folder
    TooLarge,         // more than kMostBlockListBytes
    NotText,          // a null byte: a binary file (line: where the first one stands)
    NoAddress,        // line: an entry that is no address
    NoAddressColumn,  // a CSV file whose columns hold no addresses (line: its header)
    OpenQuote,        // a CSV field whose quotes are never closed (line: where it begins)
  };
  Kind kind = Kind::Unreadable;
  std::size_t line = 0;  // counted from 1; 0 for the file as a whole
  std::string message;   // German, names the file and, where there is one, the line
};

inline constexpr std::uint64_t kMostBlockListBytes = std::uint64_t{1} << 30;

// Reads the file at path and adds its entries to list; on failure, nothing of the file. The
// file may be any kind that can be read to its end (a pipe too). Throws std::bad_alloc.
std::optional<BlockListError> LoadBlockList(const std::string& path, BlockList& list);

// The same for the bytes of a file read already; path only names it in a message.
std::optional<BlockListError> ParseBlockList(std::string_view bytes, std::string_view path, BlockList& list);

// Distinct blocked addresses, counted as they are passed over.
class BlockedTally {
 public:
  void Note(const AddressBatch& blocked) {
    seen_.InsertEach(blocked.Size(), [&blocked](std::size_t i) { return blocked.At(i); },
                     [](std::size_t, AddressSet::Stored) noexcept {});
  }
  std::size_t Count() const noexcept { return seen_.Size(); }

 private:
  AddressSet seen_;
};

}  // namespace quorvex
