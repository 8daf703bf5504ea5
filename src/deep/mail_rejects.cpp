// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/mail_rejects.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "deep/leaf_decoders.h"

namespace quorvex::deep {

namespace {

constexpr bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// Every byte of every base64 part is looked up here: a table, not a chain of comparisons.
constexpr std::array<bool, 256> kBase64Bytes = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = IsBase64Char(static_cast<unsigned char>(c));
  return table;
}();

bool AllBase64(std::string_view block) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  std::size_t i = 0;
  // Eight lookups at a time, combined, so that the loop does not branch on every byte.
  for (; i + 8 <= block.size(); i += 8) {
    if (!(kBase64Bytes[bytes[i]] & kBase64Bytes[bytes[i + 1]] & kBase64Bytes[bytes[i + 2]] &
          kBase64Bytes[bytes[i + 3]] & kBase64Bytes[bytes[i + 4]] & kBase64Bytes[bytes[i + 5]] &
          kBase64Bytes[bytes[i + 6]] & kBase64Bytes[bytes[i + 7]])) {
      return false;
    }
  }
  for (; i < block.size(); ++i) {
    if (!kBase64Bytes[bytes[i]]) return false;
  }
  return true;
}

// Of the base64 before the first foreign byte, only the last run of letters and digits can
// reach into an address; one longer than this is too long a local part however it ends.
constexpr std::size_t kHeldRun = 4096;

// held first, then the rest of another source.
class HeldThenRest : public BlockSource {
 public:
  HeldThenRest(std::string_view held, BlockSource& rest) : held_(held), rest_(rest) {}
  std::string_view Next() override {
    if (!held_.empty()) return std::exchange(held_, std::string_view());
    return rest_.Next();
  }

 private:
  std::string_view held_;
  BlockSource& rest_;
};

// The bytes of a uuencoded part outside its "begin " ... "end" lines.
class AroundUuencode : public BlockSource {
 public:
  explicit AroundUuencode(BlockSource& raw) : raw_(raw) {}

  std::string_view Next() override {
    out_.clear();
    while (out_.empty()) {
      const std::string_view block = raw_.Next();
      if (block.empty()) {
        // A last line without a line break, shorter than a head.
        if (!inside_ && mode_ == Mode::Head) out_.swap(head_);
        head_.clear();
        return out_;
      }
      for (const char c : block) Take(c);
    }
    return out_;
  }

 private:
  // Head: the first bytes of a line, which tell what it is; then the rest of the line is
  // passed on or left out.
  enum class Mode { Head, Pass, Skip };
  static constexpr std::size_t kHeadBytes = 6;  // "begin "

  void Take(char c) {
    if (mode_ == Mode::Pass || mode_ == Mode::Skip) {
      if (mode_ == Mode::Pass) out_.push_back(c);
      if (c == '\n') mode_ = Mode::Head;
      return;
    }
    head_.push_back(c);
    if (c != '\n' && head_.size() < kHeadBytes) return;
    if (!inside_ && head_ == "begin ") {
      inside_ = true;
      mode_ = Mode::Skip;
    } else if (inside_) {
      if (head_ == "end\n" || head_ == "end\r\n") inside_ = false;
      mode_ = c == '\n' ? Mode::Head : Mode::Skip;
    } else {
      out_ += head_;
      mode_ = c == '\n' ? Mode::Head : Mode::Pass;
    }
    head_.clear();
  }

  BlockSource& raw_;
  std::string out_;
  std::string head_;
  Mode mode_ = Mode::Head;
  bool inside_ = false;
};

}  // namespace

void ScanWhatBase64Skips(DecodeContext& context, BlockSource& raw) {
  std::string held;
  for (std::string_view block = raw.Next(); !block.empty(); block = raw.Next()) {
    if (AllBase64(block)) {
      const std::size_t cut = block.find_last_of("+/= \t\r\n");
      if (cut == std::string_view::npos) {
        held.append(block);
      } else {
        held.assign(block.substr(cut + 1));
      }
      if (held.size() > kHeldRun) held.erase(0, held.size() - kHeldRun);
      continue;
    }
    held.append(block);
    HeldThenRest rest(held, raw);
    DecodePlainText(context, rest);
    return;
  }
}

void ScanAroundUuencode(DecodeContext& context, BlockSource& raw) {
  AroundUuencode around(raw);
  DecodePlainText(context, around);
}

}  // namespace quorvex::deep
