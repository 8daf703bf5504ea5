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

bool FilterSettings::Passes(std::string_view address) const noexcept {
  if (mustContain.Active() && address.find(mustContain.fragment) == std::string_view::npos) {
    return false;
  }
  if (mustNotContain.Active() && address.find(mustNotContain.fragment) != std::string_view::npos) {
    return false;
  }
  return true;
}

}  // namespace quorvex
