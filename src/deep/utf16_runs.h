// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Finds the UTF-16LE text around an "@" inside any bytes (old Office files and other Windows
// formats store their strings so), transcribed to one byte per character.
//
// A run is a stretch of character pairs (c, 0x00) where c is a byte an address can hold
// (letters of either case, digits, ".", "-", "_", "@"); only runs with an "@" pair in them
// are handed on, and only when they are long enough to hold an address. Big-endian text is
// the same stretch seen one byte later, so it is found too.
//
// Cheap for ordinary bytes: only an "@" followed by a zero byte leads to more than a look at
// the window's last few bytes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvex::deep {

class Utf16RunFinder {
 public:
  using Emit = std::function<bool(std::string_view run)>;
  // Longer runs are handed on in pieces of this many characters.
  static constexpr std::size_t kMaxRunChars = 64 * 1024;

  explicit Utf16RunFinder(Emit emit) : emit_(std::move(emit)) {}

  // False once emit returned false.
  bool Feed(std::string_view window);
  // Whether a window in which FindPlainWork finds nothing can be passed over with PassOver: no
  // run is open and no "@" at the last window's end waits for this window's zero byte.
  bool CanPassOver(std::string_view window) const noexcept {
    return !open_ && !stopped_ && !(window.size() > 0 && !tail_.empty() && tail_.back() == '@' && window.front() == '\0');
  }
  void PassOver(std::string_view window);
  bool Finish();

 private:
  bool FeedSlowly(std::string_view window);
  // Goes on with the open run from buffer[from]; returns where the search for the next "@"
  // resumes (buffer.size() while the run is still open).
  std::size_t ContinueRun(std::string_view buffer, std::size_t from);
  bool CloseRun();
  void KeepTail(std::string_view window);
  void TrimTail();

  Emit emit_;
  // The last bytes seen that could be the start of a run before a coming "@".
  std::string tail_;
  std::string work_;
  std::string run_;
  bool open_ = false;
  bool pendingChar_ = false;  // run_'s last character still waits for its zero byte
  bool bigEndianLooking_ = false;
  bool zeroBeforeTail_ = false;  // the byte before tail_ was a zero
  bool lastByteZero_ = false;    // the last byte fed was a zero
  bool stopped_ = false;
};

}  // namespace quorvex::deep
