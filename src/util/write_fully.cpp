// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/write_fully.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace quorvex {

bool WriteFully(int fd, std::string_view text, int& errorNumber) noexcept {
  // Linux writes at most about 2 GiB per call; larger texts go in several.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), std::min(text.size(), kChunk));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      errorNumber = count < 0 ? errno : 0;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace quorvex
