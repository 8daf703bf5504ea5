// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/workbook_text.h"

#include <cstdint>
#include <vector>

namespace quorvex::deep {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kSharedStrings = 0x00FC;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRichLabel = 0x00D6;
constexpr std::uint16_t kFormulaString = 0x0207;
constexpr std::uint16_t kTextObject = 0x01B6;

std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

struct Record {
  std::uint16_t type;
  std::string_view body;
};

// One record and the CONTINUE records after it, read as one run of bytes in which character
// data resumes after a byte of flags at the start of each further piece.
class Pieces {
 public:
  explicit Pieces(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}

  bool Skip(std::size_t count) {
    while (count > 0) {
      if (!Available()) return false;
      const std::size_t step = std::min(count, pieces_[piece_].size() - at_);
      at_ += step;
      count -= step;
    }
    return true;
  }
  bool Byte(std::uint8_t& value) {
    if (!Available()) return false;
    value = static_cast<std::uint8_t>(pieces_[piece_][at_++]);
    return true;
  }
  bool Word(std::uint32_t& value, unsigned bytes) {
    value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      value |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return true;
  }
  // count characters, one or two bytes each as `wide` says; a piece that ends among them is
  // followed by a byte that says how wide the rest are.
  bool Chars(std::size_t count, bool wide, std::string& out) {
    while (count > 0) {
      const std::size_t unit = wide ? 2 : 1;
      if (piece_ < pieces_.size() && pieces_[piece_].size() - at_ >= unit) {
        const std::string_view piece = pieces_[piece_];
        const std::size_t take = std::min(count, (piece.size() - at_) / unit);
        for (std::size_t i = 0; i < take; ++i, at_ += unit) {
          const auto low = static_cast<unsigned char>(piece[at_]);
          const bool ascii = low < 0x80 && (!wide || piece[at_ + 1] == '\0');
          out += ascii ? static_cast<char>(low) : ' ';
        }
        count -= take;
        continue;
      }
      // The rest of this piece cannot hold a character: the characters go on in the next.
      if (piece_ + 1 >= pieces_.size()) return false;
      ++piece_;
      at_ = 0;
      std::uint8_t flags = 0;
      if (!Byte(flags)) return false;
      wide = (flags & 1) != 0;
    }
    return true;
  }
  // Starts the characters at the next piece, as a text object's do.
  void ToPieceEnd() { at_ = piece_ < pieces_.size() ? pieces_[piece_].size() : 0; }

 private:
  bool Available() {
    while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) {
      if (piece_ + 1 == pieces_.size()) return false;
      ++piece_;
      at_ = 0;
    }
    return piece_ < pieces_.size();
  }

  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
};

// An XLUnicodeRichExtendedString (or a plain XLUnicodeString, which has neither of the
// extras): character count, flags, extras' sizes, characters, extras.
bool UnicodeString(Pieces& pieces, std::string& out) {
  std::uint32_t count = 0;
  std::uint8_t flags = 0;
  if (!pieces.Word(count, 2) || !pieces.Byte(flags)) return false;
  std::uint32_t runs = 0;
  std::uint32_t extension = 0;
  if ((flags & 0x08) != 0 && !pieces.Word(runs, 2)) return false;
  if ((flags & 0x04) != 0 && !pieces.Word(extension, 4)) return false;
  if (!pieces.Chars(count, (flags & 0x01) != 0, out)) return false;
  out += '\n';
  return pieces.Skip(std::size_t{runs} * 4) && pieces.Skip(extension);
}

std::vector<Record> Records(std::string_view stream) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at + 4 <= stream.size()) {
    const std::uint16_t type = U16(stream, at);
    const std::size_t length = std::min<std::size_t>(U16(stream, at + 2), stream.size() - at - 4);
    records.push_back({type, stream.substr(at + 4, length)});
    at += 4 + length;
  }
  return records;
}

}  // namespace

WorkbookText ReadWorkbookText(std::string_view stream) {
  WorkbookText text;
  const std::vector<Record> records = Records(stream);
  if (records.empty() || records[0].type != kBof || records[0].body.size() < 2 || U16(records[0].body, 0) != 0x0600) {
    text.notBiff8 = true;
    return text;
  }
  for (std::size_t i = 0; i < records.size();) {
    const Record& record = records[i];
    std::vector<std::string_view> pieces{record.body};
    std::size_t next = i + 1;
    while (next < records.size() && records[next].type == kContinue) pieces.push_back(records[next++].body);

    switch (record.type) {
      case kFilePass:
        text.encrypted = true;
        return text;
      case kSharedStrings: {
        Pieces reader(std::move(pieces));
        std::uint32_t total = 0;
        std::uint32_t unique = 0;
        if (!reader.Word(total, 4) || !reader.Word(unique, 4)) break;
        for (std::uint32_t s = 0; s < unique && UnicodeString(reader, text.strings); ++s) {
        }
        break;
      }
      case kLabel:
      case kRichLabel: {
        Pieces reader(std::move(pieces));
        if (reader.Skip(6)) UnicodeString(reader, text.strings);
        break;
      }
      case kFormulaString: {
        Pieces reader(std::move(pieces));
        UnicodeString(reader, text.strings);
        break;
      }
      case kTextObject: {
        // The comment's characters lie in the CONTINUE records after it, each starting with
        // a byte of flags.
        if (record.body.size() < 12) break;
        const std::uint16_t count = U16(record.body, 10);
        Pieces reader(std::move(pieces));
        reader.ToPieceEnd();
        if (reader.Chars(count, false, text.strings)) text.strings += '\n';
        break;
      }
      default:
        for (std::string_view piece : pieces) {
          text.otherRecords.append(piece);
          text.otherRecords += '\n';
        }
        break;
    }
    i = next;
  }
  return text;
}

}  // namespace quorvex::deep
