// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The two text filters, taken once at the start of every scanned file.
#include <string>
#include <string_view>

namespace quorvex {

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

  // A plain substring test on lower-case texts.
  bool Passes(std::string_view address) const noexcept;
};

}  // namespace quorvex
