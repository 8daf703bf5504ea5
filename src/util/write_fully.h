// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Writes a whole text to a descriptor, going on after short writes and interrupted calls.
#include <string_view>

namespace quorvex {

// True when every byte was written. On failure errorNumber holds the errno value, or 0 when
// the system wrote nothing without saying why (the caller names that case itself).
bool WriteFully(int fd, std::string_view text, int& errorNumber) noexcept;

}  // namespace quorvex
