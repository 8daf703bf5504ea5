// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/temp_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "util/paths.h"

namespace quorvex {

namespace {

constexpr std::string_view kNameStart = ".quorvex-";
constexpr std::string_view kNameEnd = ".tmp";
constexpr int kAttempts = 100;

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
    return bits;
  }
  // No entropy yet (very early boot): clock, process and a counter still make clashes rare,
  // and O_EXCL below makes a clash harmless.
  static std::atomic<std::uint64_t> counter{0};
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t mixed = now ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
                        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDULL;
  mixed ^= mixed >> 33;
  return mixed;
}

std::string CandidateName(std::string_view folder) {
  constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = WithTrailingBackslash(folder);
  name.append(kNameStart);
  std::uint64_t bits = RandomBits();
  for (int i = 0; i < 10; ++i) {
    name.push_back(kAlphabet[bits % kAlphabet.size()]);
    bits /= kAlphabet.size();
  }
  name.append(kNameEnd);
  return name;
}

}  // namespace

TempFile TempFile::CreateIn(std::string_view folder, int& errorNumber) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string path = CandidateName(folder);
    // Mode 0666 through open() lets the kernel apply umask and default ACLs, exactly as for
    // any new file; O_EXCL|O_NOFOLLOW never reuse or follow something planted there.
    UniqueFd fd(::open(path.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666));
    if (fd.Valid()) return TempFile(std::move(fd), std::move(path));
    if (errno != EEXIST) {
      errorNumber = errno != 0 ? errno : EIO;
      return {};
    }
  }
  errorNumber = EEXIST;
  return {};
}

TempFile::TempFile(UniqueFd fd, std::string path) noexcept
    : fd_(std::move(fd)), path_(std::move(path)) {}

TempFile::~TempFile() { Remove(); }

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    fd_ = std::move(other.fd_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void TempFile::Remove() noexcept {
  fd_.Close();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace quorvex
