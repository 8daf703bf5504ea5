// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Bytes already in memory read as a ByteSource: what the helper was sent whole, and the
// samples it decodes before its sandbox goes up.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "deep/deep_search.h"

namespace quorvex::deep {

class ViewSource final : public ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : rest_(bytes) {}
  std::ptrdiff_t Read(char* into, std::size_t room, int&) override {
    const std::size_t count = std::min(room, rest_.size());
    if (count > 0) std::memcpy(into, rest_.data(), count);
    rest_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string_view rest_;
};

}  // namespace quorvex::deep
