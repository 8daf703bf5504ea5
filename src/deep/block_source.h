// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The bytes a decoder reads: the top-level file, an archive member, a mail part. Blocks are
// handed out as views into the source's own buffer, so a member passes from libarchive into a
// nested archive or a text without being copied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "deep/deep_search.h"

namespace quorvex::deep {

class DecodeContext;

class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // The next block, valid until the next call. Empty at the end, and also after a failure,
  // which the source has reported (a broken member) or noted in the context (a read failure).
  virtual std::string_view Next() = 0;
};

// The size of the windows decoders read and hand on: big enough that a call costs little
// next to its bytes, small enough to stay in the processor's cache and below the size at
// which an allocation becomes a mapping of fresh pages (a mail of 4 KB must not cost more in
// setting up its buffers than in its decoding).
inline constexpr std::size_t kWindowBytes = 64 * 1024;

// A window's buffer, not cleared first: it is always written before it is read.
inline std::unique_ptr<char[]> NewWindowBuffer() { return std::make_unique_for_overwrite<char[]>(kWindowBytes); }

// The top-level file through the reader's ByteSource.
class ByteSourceBlocks : public BlockSource {
 public:
  ByteSourceBlocks(ByteSource& source, DecodeContext& context);
  std::string_view Next() override;

 private:
  ByteSource& source_;
  DecodeContext& context_;
  std::unique_ptr<char[]> buffer_;
  bool ended_ = false;
};

// Another source whose first bytes (up to kSniffBytes) can be looked at before its blocks are
// read: they come out again as the first block.
class PeekedSource : public BlockSource {
 public:
  explicit PeekedSource(BlockSource& inner);
  std::string_view Head() const noexcept { return head_.substr(0, kSniffBytes); }
  std::string_view Next() override;

 private:
  BlockSource& inner_;
  std::string gathered_;
  std::string_view head_;
  bool headGiven_ = false;
};

// Bytes already in memory, handed out in blocks of at most `piece` bytes.
class MemoryBlocks : public BlockSource {
 public:
  explicit MemoryBlocks(std::string_view bytes, std::size_t piece = kWindowBytes) : rest_(bytes), piece_(piece) {}
  std::string_view Next() override {
    const std::string_view block = rest_.substr(0, piece_);
    rest_.remove_prefix(block.size());
    return block;
  }

 private:
  std::string_view rest_;
  std::size_t piece_;
};

// The whole of a source in memory, for decoders that need random access; nothing when it is
// longer than limit (the rest is left unread).
std::optional<std::string> ReadWhole(BlockSource& source, std::uint64_t limit);

}  // namespace quorvex::deep
