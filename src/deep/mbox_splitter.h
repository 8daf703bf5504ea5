// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// An mbox file cut into its messages at the "From " lines that begin them. Many programs write
// a body line that starts with "From " as it stands instead of escaping it as ">From ", so such
// a line only ends a message when it has a separator's shape: "From ", a sender, and a date as
// asctime() writes it ("Mon Jan  1 10:00:00 2024"). The very first line of the file is taken
// as a separator whatever follows "From ", since the file was recognised by it.
//
// The messages are read in windows straight from the source; only a line that may be a
// separator and straddles two of the source's blocks is copied.
#include <cstddef>
#include <string>
#include <string_view>

#include "deep/block_source.h"

namespace quorvex::deep {

// Longer lines are never separators (a real one is well under a hundred bytes).
inline constexpr std::size_t kMaxSeparatorLine = 1000;

// Whether line (with or without its line end) has a separator's shape.
bool IsMboxSeparator(std::string_view line);

class MboxSplitter {
 public:
  explicit MboxSplitter(BlockSource& source);
  MboxSplitter(const MboxSplitter&) = delete;
  MboxSplitter& operator=(const MboxSplitter&) = delete;

  // Moves on to the next message, passing over whatever of the current one was not read;
  // false at the end of the mailbox. Bytes before the first separator are not a message.
  bool NextMessage();
  // The separator line that began the current message, without its line end.
  std::string_view Separator() const noexcept { return separator_; }
  // The current message's bytes up to the next separator; ends there.
  BlockSource& Message() noexcept { return message_; }

 private:
  class MessageBytes : public BlockSource {
   public:
    explicit MessageBytes(MboxSplitter& splitter) : splitter_(splitter) {}
    std::string_view Next() override { return splitter_.NextBytes(); }

   private:
    MboxSplitter& splitter_;
  };

  std::string_view NextBytes();
  std::string_view GiveOut(std::string& line, bool endsAtLineEnd);
  bool IsSeparatorHere(std::string_view line) const;
  void EndMessageAt(std::string_view separator);
  bool Refill();

  BlockSource& source_;
  MessageBytes message_{*this};
  std::string_view block_;   // what is left of the source's current block
  std::string candidate_;    // the start of a line that may be a separator, cut by a block's end
  std::string givenLine_;    // a candidate that was not a separator, handed out as message bytes
  std::string separator_;
  bool atLineStart_ = true;  // block_ (or candidate_) begins a line
  bool firstLine_ = true;    // nothing of the file was read yet
  // Until the first NextMessage, the bytes before the first separator count as a message.
  bool messageEnded_ = false;
  bool separatorFound_ = false;  // the current message ended at a separator, not at the end
  bool sourceEnded_ = false;
};

}  // namespace quorvex::deep
