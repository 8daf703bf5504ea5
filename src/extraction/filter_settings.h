// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The two text filters, taken once at the start of every scanned file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class BlockList;

struct FilterEntry {
  std::string fragment;  // spaces trimmed, lower-cased (FoldAddressText)
  bool checked = false;
  bool Active() const noexcept { return checked && !fragment.empty(); }
};

// As typed into the window: only the space character is trimmed, then capitals are lower-cased,
// A-Z and those beyond ASCII (Ü to ü).
FilterEntry MakeFilterEntry(std::string_view typedText, bool checked);

struct FilterSettings {
  FilterEntry mustContain;     // entry 0
  FilterEntry mustNotContain;  // entry 1
  // Further texts, as the command takes them: an address passes when it holds any of the
  // active texts it must contain (mustContain and these) and none of those it must not.
  std::vector<FilterEntry> alsoContain;
  std::vector<FilterEntry> alsoNotContain;
  // Addresses and domains never taken, whatever the texts say; null or empty: none. Applied
  // at a file's turn after the texts, so that what it passes over can be counted.
  std::shared_ptr<const BlockList> blockList;

  // A plain substring test on lower-case texts.
  bool Passes(std::string_view address) const noexcept;
  // Some entry is active: without one, every address passes.
  bool Filtering() const noexcept;
};

}  // namespace quorvex
