// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/system_version.h"

#include <sys/utsname.h>

#include <algorithm>
#include <limits>

namespace quorvex {

namespace {

// Reads the digits at the front of text and moves past them.
std::uint32_t TakeNumber(std::string_view& text) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t value = 0;
  std::size_t used = 0;
  while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
    value = std::min(kLargest, value * 10 + static_cast<std::uint64_t>(text[used] - '0'));
    ++used;
  }
  text.remove_prefix(used);
  return static_cast<std::uint32_t>(value);
}

// Moves past a "." that follows a number; false when the release has no further number.
bool TakeDot(std::string_view& text) {
  if (text.empty() || text.front() != '.') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

SystemVersion ParseKernelRelease(std::string_view release) {
  SystemVersion version;
  version.major = TakeNumber(release);
  if (TakeDot(release)) {
    version.minor = TakeNumber(release);
    if (TakeDot(release)) version.build = TakeNumber(release);
  }
  return version;
}

std::int32_t PackSystemVersion(const SystemVersion& version) {
  const std::uint32_t major = std::min(version.major, kLargestPackedMajor);
  const std::uint32_t packed = (major << 24) | ((version.minor & 0xFFu) << 16) | (version.build & 0xFFFFu);
  return static_cast<std::int32_t>(packed);
}

std::string SystemVersionText(std::int32_t packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  return std::to_string(bits >> 24) + "." + std::to_string((bits >> 16) & 0xFFu) + "." +
         std::to_string(bits & 0xFFFFu);
}

std::int32_t GetPackedSystemVersion() {
  utsname names{};
  // A failed query leaves the zeroed record, which reads as 0.0.0.
  if (uname(&names) != 0) return 0;
  return PackSystemVersion(ParseKernelRelease(names.release));
}

std::string GetSystemVersionText() { return SystemVersionText(GetPackedSystemVersion()); }

}  // namespace quorvex
