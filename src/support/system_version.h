// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The operating system's version as one packed number and as text "major.minor.build".
// Here the numbers come from the kernel release ("6.1.0-13-amd64" gives 6, 1 and 0; the
// third number stands where other systems report a build number).
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

struct SystemVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

// The leading numbers of a release text, each up to its first non-digit; missing or
// unreadable numbers are 0, numbers too large for 32 bits are held at the largest value.
SystemVersion ParseKernelRelease(std::string_view release);

// Bits 24-31 major, 16-23 minor, 0-15 the low 16 bits of the build. The layout keeps the
// value positive only for majors up to 127, so a larger major is held at 127: the text then
// still reads as a plausible (if too small) version instead of a negative number.
inline constexpr std::uint32_t kLargestPackedMajor = 127;
std::int32_t PackSystemVersion(const SystemVersion& version);

// "major.minor.build" of a packed value, plain decimal numbers.
std::string SystemVersionText(std::int32_t packed);

// The running system's packed version; 0 when it cannot be asked.
std::int32_t GetPackedSystemVersion();
// The running system's version text, e.g. "6.1.0"; "0.0.0" when it cannot be asked.
std::string GetSystemVersionText();

}  // namespace quorvex
