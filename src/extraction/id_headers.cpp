// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/id_headers.h"

#include <array>
#include <cstring>

namespace quorvex {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool StartsIdHeader(std::string_view text) noexcept {
  static constexpr std::array<std::string_view, 4> kNames = {"message-id", "references", "in-reply-to", "content-id"};
  for (const std::string_view name : kNames) {
    if (text.size() <= name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = Lower(text[i]) == name[i];
    if (!same) continue;
    // The ":" right behind the name: a piece of a text ends only after a byte like it, so a
    // name and its ":" are never apart (a blank before the ":" would be).
    if (text[name.size()] == ':') return true;
  }
  return false;
}

IdHeaderTracker::IdHeaderTracker(std::string_view piece, const IdHeaderLook& look) noexcept
    : piece_(piece), look_(look), knownHeader_(look.header) {
  if (!piece.empty() && look.lineStart && !IsBlank(piece.front())) {
    knownHeader_ = StartsIdHeader(piece) ? look.offset : IdHeaderLook::kNone;
  }
}

std::uint64_t IdHeaderTracker::HeaderOf(std::size_t position) noexcept {
  if (position <= knownAt_) return knownHeader_;
  const char* const data = piece_.data();
  std::uint64_t header = knownHeader_;
  // The last line start after what is known, and before it further back as long as the lines
  // found are continuation lines.
  std::size_t end = position;
  while (end > knownAt_) {
    const void* found = memrchr(data + knownAt_, '\n', end - knownAt_);
    if (found == nullptr) break;
    const auto lineStart = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
    if (IsBlank(data[lineStart])) {
      end = lineStart - 1;
      continue;
    }
    header = StartsIdHeader(piece_.substr(lineStart)) ? look_.offset + lineStart : IdHeaderLook::kNone;
    break;
  }
  knownAt_ = position;
  knownHeader_ = header;
  return header;
}

bool IdHeaderTracker::InIdHeader(std::size_t position) noexcept {
  const std::uint64_t header = HeaderOf(position);
  return header != IdHeaderLook::kNone && look_.offset + position - header <= kIdHeaderReach;
}

IdHeaderLook IdHeaderTracker::After() noexcept { return LookAt(piece_.size()); }

IdHeaderLook IdHeaderTracker::LookAt(std::size_t position) noexcept {
  if (position == 0) return look_;
  IdHeaderLook next;
  next.header = HeaderOf(position - 1);
  next.offset = look_.offset + position;
  next.lineStart = piece_[position - 1] == '\n';
  return next;
}

void PassOver(IdHeaderLook& look, std::string_view piece) noexcept {
  IdHeaderTracker tracker(piece, look);
  look = tracker.After();
}

}  // namespace quorvex
