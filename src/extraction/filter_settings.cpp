// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/filter_settings.h"

#include <cstddef>

#include "extraction/address_letters.h"

namespace quorvex {

FilterEntry MakeFilterEntry(std::string_view typedText, bool checked) {
  // Only the space character counts: a tab or line break typed into the box is part of
  // the fragment, as it always was.
  const std::size_t first = typedText.find_first_not_of(' ');
  const std::string_view trimmed =
      first == std::string_view::npos
          ? std::string_view{}
          : typedText.substr(first, typedText.find_last_not_of(' ') - first + 1);

  FilterEntry entry;
  entry.checked = checked;
  // Capitals beyond ASCII too, as today's rules hold their addresses; the classic rules' have
  // none, and no folding turns such a letter into ASCII, so for them nothing changes.
  entry.fragment.assign(trimmed);
  FoldAddressText(entry.fragment);
  return entry;
}

namespace {

bool AnyActive(const FilterEntry& first, const std::vector<FilterEntry>& more) noexcept {
  if (first.Active()) return true;
  for (const FilterEntry& entry : more) {
    if (entry.Active()) return true;
  }
  return false;
}

bool AnyFound(std::string_view address, const FilterEntry& first, const std::vector<FilterEntry>& more) noexcept {
  if (first.Active() && address.find(first.fragment) != std::string_view::npos) return true;
  for (const FilterEntry& entry : more) {
    if (entry.Active() && address.find(entry.fragment) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool FilterSettings::Passes(std::string_view address) const noexcept {
  if (AnyActive(mustContain, alsoContain) && !AnyFound(address, mustContain, alsoContain)) return false;
  return !AnyFound(address, mustNotContain, alsoNotContain);
}

bool FilterSettings::Filtering() const noexcept {
  return AnyActive(mustContain, alsoContain) || AnyActive(mustNotContain, alsoNotContain);
}

}  // namespace quorvex
