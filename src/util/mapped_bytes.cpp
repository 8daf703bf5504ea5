// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/mapped_bytes.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace quorvex {

namespace {

// Maps watched at once: one per reader scanning a part, with room to spare. A reader that
// finds no place left reads instead.
constexpr std::size_t kWatched = 64;

// A map the SIGBUS handler knows. Plain atomics only: the handler may run on any thread at
// any moment, where no lock may be taken.
struct Watch {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> vanished{false};
};

std::array<Watch, kWatched> watches;

// Set once, before the handler is installed, and only read after.
struct sigaction previousAction {};
std::uintptr_t pageSize = 0;

// A page of the map the file no longer backs gets a page of zeros in its place, and the
// access that faulted runs again and reads them. A fault anywhere else goes on as it would
// without this handler.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Watch& watch : watches) {
    if (address < watch.begin.load(std::memory_order_acquire) || address >= watch.end.load(std::memory_order_acquire))
      continue;
    void* const page = reinterpret_cast<void*>(address & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      watch.vanished.store(true, std::memory_order_relaxed);
      return;
    }
    break;
  }
  if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if ((previousAction.sa_flags & SA_SIGINFO) == 0 && previousAction.sa_handler != SIG_DFL &&
      previousAction.sa_handler != SIG_IGN) {
    previousAction.sa_handler(signal);
    return;
  }
  // The default action: back to it, and the faulting access, run again, ends the program as
  // it would have. A SIGBUS sent rather than caused by an access is sent again.
  ::signal(SIGBUS, SIG_DFL);
  if (info->si_code <= 0) ::raise(SIGBUS);
}

bool InstallHandler() noexcept {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    pageSize = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &previousAction) == 0;
  });
  return installed;
}

int TakeWatch(std::uintptr_t begin, std::uintptr_t end) noexcept {
  for (std::size_t i = 0; i < watches.size(); ++i) {
    bool expected = false;
    if (!watches[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
    watches[i].vanished.store(false, std::memory_order_relaxed);
    watches[i].begin.store(begin, std::memory_order_release);
    watches[i].end.store(end, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void GiveBackWatch(int index) noexcept {
  Watch& watch = watches[static_cast<std::size_t>(index)];
  watch.end.store(0, std::memory_order_release);
  watch.begin.store(0, std::memory_order_release);
  watch.taken.store(false, std::memory_order_release);
}

}  // namespace

MappedBytes MappedBytes::Map(int fd, std::uint64_t offset, std::size_t size) noexcept {
  MappedBytes mapped;
  if (fd < 0 || size == 0 || !InstallHandler()) return mapped;
  const std::uint64_t start = offset & ~static_cast<std::uint64_t>(pageSize - 1);
  const auto lead = static_cast<std::size_t>(offset - start);
  if (size > SIZE_MAX - lead - pageSize) return mapped;
  const std::size_t length = (lead + size + pageSize - 1) & ~(pageSize - 1);
  // Filled at once rather than a fault per page, each of which costs more than copying the page.
  void* const pages =
      ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(start));
  if (pages == MAP_FAILED) return mapped;
  const auto base = reinterpret_cast<std::uintptr_t>(pages);
  const int watch = TakeWatch(base, base + length);
  if (watch < 0) {
    ::munmap(pages, length);
    return mapped;
  }
  mapped.data_ = static_cast<const char*>(pages) + lead;
  mapped.size_ = size;
  mapped.mappedSize_ = length;
  mapped.watch_ = watch;
  return mapped;
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mappedSize_(std::exchange(other.mappedSize_, 0)),
      watch_(std::exchange(other.watch_, -1)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mappedSize_ = std::exchange(other.mappedSize_, 0);
    watch_ = std::exchange(other.watch_, -1);
  }
  return *this;
}

MappedBytes::~MappedBytes() { Release(); }

bool MappedBytes::Vanished() const noexcept {
  return watch_ >= 0 && watches[static_cast<std::size_t>(watch_)].vanished.load(std::memory_order_relaxed);
}

void MappedBytes::Release() noexcept {
  if (data_ == nullptr) return;
  const auto base = reinterpret_cast<std::uintptr_t>(data_) & ~(pageSize - 1);
  // Forgotten by the handler before the addresses are given back: they may be mapped anew at
  // once, for something else.
  GiveBackWatch(watch_);
  ::munmap(reinterpret_cast<void*>(base), mappedSize_);
  data_ = nullptr;
  size_ = 0;
  mappedSize_ = 0;
  watch_ = -1;
}

}  // namespace quorvex
