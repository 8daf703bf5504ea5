// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The addresses found in one file (or one piece of a big one), in the order the scan found
// them, on their way from the reader to the list or the command's output: the one batch that
// carries found addresses, whoever reads and whoever takes them.
//
// Packed: the texts stand one behind the other in one string, so a batch costs a few
// allocations instead of one per address, and keeps its room when it is cleared and filled
// again. Each address also names the member it was found in (a part of a mail, a file in an
// archive); member 0 is the file itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class AddressBatch {
 public:
  // Where an address was found inside its file: an index into the batch's member names.
  using Member = std::uint32_t;
  static constexpr Member kFileItself = 0;

  std::size_t Size() const noexcept { return entries_.size(); }
  bool Empty() const noexcept { return entries_.empty(); }

  // address: lower-case, as the scanner hands it over. Throws std::length_error once the
  // batch would hold more than 4 GiB of text (a reader hands its findings on long before).
  void Append(std::string_view address, Member member = kFileItself) {
    if (address.size() > kMostTextBytes - text_.size()) {
      throw std::length_error("AddressBatch: more than 4 GiB of addresses in one batch");
    }
    text_.append(address);
    entries_.push_back(Entry{static_cast<std::uint32_t>(text_.size()), member});
  }

  // The same with the display name found with it; an empty name is no name.
  void Append(std::string_view address, Member member, std::string_view name) {
    Append(address, member);
    if (name.empty()) return;
    const auto begin = static_cast<std::uint32_t>(nameText_.size());
    nameText_.append(name.substr(0, kMostTextBytes - std::min<std::size_t>(nameText_.size(), kMostTextBytes)));
    names_.push_back(Named{static_cast<std::uint32_t>(entries_.size() - 1), begin,
                           static_cast<std::uint32_t>(nameText_.size())});
  }

  std::string_view At(std::size_t i) const noexcept {
    const std::size_t begin = i == 0 ? 0 : entries_[i - 1].end;
    return std::string_view(text_).substr(begin, entries_[i].end - begin);
  }
  Member MemberOf(std::size_t i) const noexcept { return entries_[i].member; }
  // The display name found with the address at i, "" for none. Few addresses have one, and
  // most scans look for none: names are kept apart, only where there is one.
  bool HasNames() const noexcept { return !names_.empty(); }
  std::string_view NameOf(std::size_t i) const noexcept {
    if (names_.empty()) return {};
    const auto found = std::lower_bound(names_.begin(), names_.end(), i,
                                        [](const Named& named, std::size_t index) { return named.index < index; });
    return found != names_.end() && found->index == i ? NameText(*found) : std::string_view();
  }

  // A new member name (the chain of names inside the file, joined for showing); its index.
  Member AddMember(std::string chain) {
    if (members_.empty()) members_.emplace_back();  // kFileItself
    members_.push_back(std::move(chain));
    return static_cast<Member>(members_.size() - 1);
  }
  // Takes over the other batch's member names, so that its addresses can be appended with
  // their members as they are.
  void CopyMembersFrom(const AddressBatch& other) { members_ = other.members_; }
  // Members named so far, kFileItself included.
  std::size_t MemberCount() const noexcept { return members_.empty() ? 1 : members_.size(); }
  // "" for kFileItself.
  std::string_view MemberName(Member member) const noexcept {
    return member < members_.size() ? std::string_view(members_[member]) : std::string_view();
  }

  // visit(address, name) for each address that has a name, in order.
  template <typename Visit>
  void ForEachName(Visit&& visit) const {
    for (const Named& named : names_) visit(At(named.index), NameText(named));
  }

  // Keeps the addresses for which keep(address) holds, in order.
  template <typename Keep>
  void KeepIf(Keep&& keep) {
    std::size_t write = 0;
    std::size_t kept = 0;
    std::size_t begin = 0;
    std::size_t named = 0;      // the next name to look at
    std::size_t namesKept = 0;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
      const Entry& entry = entries_[index];
      const std::string_view address = std::string_view(text_).substr(begin, entry.end - begin);
      begin = entry.end;
      const bool hasName = named < names_.size() && names_[named].index == index;
      if (!keep(address)) {
        if (hasName) ++named;
        continue;
      }
      if (hasName) {
        names_[named].index = static_cast<std::uint32_t>(kept);
        if (namesKept != named) names_[namesKept] = names_[named];
        ++namesKept;
        ++named;
      }
      // Moves forward only: the kept text never lies behind where it goes.
      std::memmove(text_.data() + write, address.data(), address.size());
      write += address.size();
      entries_[kept++] = Entry{static_cast<std::uint32_t>(write), entry.member};
    }
    text_.resize(write);
    entries_.resize(kept);
    names_.resize(namesKept);
  }

  // Empty again; the room stays for the next file.
  void Clear() noexcept {
    text_.clear();
    entries_.clear();
    members_.clear();
    names_.clear();
    nameText_.clear();
  }
  // The memory the batch holds, for bounding what waits between threads.
  std::size_t HeldBytes() const noexcept {
    std::size_t bytes = text_.capacity() + entries_.capacity() * sizeof(Entry);
    for (const std::string& name : members_) bytes += sizeof(std::string) + name.capacity();
    bytes += names_.capacity() * sizeof(Named) + nameText_.capacity();
    return bytes;
  }

 private:
  // Eight bytes an address: what waits between the threads is bounded in bytes, and a part of
  // a huge file carries thousands of addresses.
  struct Entry {
    std::uint32_t end = 0;  // in text_, behind the address
    Member member = kFileItself;
  };
  // Names are packed like the addresses; a name of a dropped address keeps its bytes until
  // the batch is cleared.
  struct Named {
    std::uint32_t index;  // of the entry, ascending
    std::uint32_t begin;  // in nameText_
    std::uint32_t end;
  };
  std::string_view NameText(const Named& named) const noexcept {
    return std::string_view(nameText_).substr(named.begin, named.end - named.begin);
  }
  static constexpr std::size_t kMostTextBytes = UINT32_MAX;
  std::string text_;
  std::vector<Entry> entries_;
  std::vector<std::string> members_;
  std::vector<Named> names_;
  std::string nameText_;
};

}  // namespace quorvex
