// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Where the rows of a list were first found: each path, and each chain of members inside a
// file, stored once and named by a number, so that a row carries two small numbers instead of
// texts of its own (a million rows from a few thousand files).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvex {

// A row's source: a path of the table, and a member chain of it (0: the file itself).
struct RowSource {
  std::uint32_t path = 0;
  std::uint32_t member = 0;
};

class SourceTable {
 public:
  SourceTable() : paths_(1), members_(1) {}
  // A copy numbers its own member chains; a move keeps them where they are.
  SourceTable(const SourceTable& other) : paths_(other.paths_), members_(other.members_) { Renumber(); }
  SourceTable& operator=(const SourceTable& other) {
    if (this != &other) *this = SourceTable(other);
    return *this;
  }
  SourceTable(SourceTable&&) noexcept = default;
  SourceTable& operator=(SourceTable&&) noexcept = default;
  ~SourceTable() = default;

  // The number of a path or member chain; the empty text is number 0. A member chain is stored
  // the first time it is asked for. A path is stored again unless it is the one stored last:
  // a file's addresses come one run after the other, so a path is rarely stored twice, while a
  // lookup of every path of a big tree in a map would cost every file. Throws
  // std::bad_alloc, and std::length_error past four thousand million of them.
  std::uint32_t Path(std::string_view path) {
    if (path.empty()) return 0;
    if (paths_.size() > 1 && paths_.back() == path) return static_cast<std::uint32_t>(paths_.size() - 1);
    return Append(paths_, path);
  }
  std::uint32_t Member(std::string_view chain) { return chain.empty() ? 0 : Intern(members_, memberNumbers_, chain); }
  // Forgets the path stored last, when no row came to refer to it after all.
  void ForgetLastPath(std::uint32_t number) noexcept {
    if (number == 0 || number + 1 != paths_.size()) return;
    paths_.pop_back();
  }
  std::uint32_t PathCount() const noexcept { return static_cast<std::uint32_t>(paths_.size()); }

  std::string_view PathOf(const RowSource& source) const noexcept { return paths_[source.path]; }
  // "" for a row found in the file itself.
  std::string_view MemberOf(const RowSource& source) const noexcept { return members_[source.member]; }

  void Clear() noexcept {
    paths_.resize(1);
    members_.resize(1);
    memberNumbers_.clear();
  }

 private:
  using Numbers = std::unordered_map<std::string_view, std::uint32_t>;
  static std::uint32_t Append(std::deque<std::string>& texts, std::string_view text);
  static std::uint32_t Intern(std::deque<std::string>& texts, Numbers& numbers, std::string_view text);
  void Renumber();

  // Number 0 of each is the empty text. The map's keys point into the texts: a deque never
  // moves what it holds when it grows.
  std::deque<std::string> paths_;
  std::deque<std::string> members_;
  Numbers memberNumbers_;
};

}  // namespace quorvex
