// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Takes a fuzzer's bytes apart into the pieces a target needs. Running out of bytes is no
// error: every piece then comes back empty or zero, so any input, even an empty one, gives
// a well-formed case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorvex::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const noexcept { return rest_.empty(); }

  std::uint8_t Byte() noexcept {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // The next count bytes, or fewer when the input ends first.
  std::string_view Bytes(std::size_t count) noexcept {
    const std::string_view piece = rest_.substr(0, count);
    rest_.remove_prefix(piece.size());
    return piece;
  }

  // A length byte (taken modulo limit + 1), then that many bytes.
  std::string_view Piece(std::size_t limit) noexcept { return Bytes(Byte() % (limit + 1)); }

  // Everything not taken yet.
  std::string_view Rest() noexcept { return Bytes(rest_.size()); }

 private:
  std::string_view rest_;
};

// A broken promise: say what and abort, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "\n*** %s\n", what.c_str());
  std::abort();
}

}  // namespace quorvex::fuzz
