// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/compressed_rtf.h"

#include <array>

namespace quorvex::deep {

namespace {

// The dictionary starts out holding these bytes, so that the first RTF control words of
// every body are references already.
constexpr std::string_view kPreset =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
static_assert(kPreset.size() == 207);

constexpr std::uint32_t kCompressed = 0x75465A4C;  // "LZFu"
constexpr std::uint32_t kStored = 0x414C454D;      // "MELA"
constexpr std::size_t kHeaderBytes = 16;

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

}  // namespace

std::optional<std::string> DecompressRtf(std::string_view stream, std::uint64_t maxBytes) {
  if (stream.size() < kHeaderBytes) return std::nullopt;
  const std::uint64_t rawSize = U32(stream, 4);
  const std::uint32_t kind = U32(stream, 8);
  const std::uint64_t limit = std::min(rawSize, maxBytes);
  const std::string_view data = stream.substr(kHeaderBytes);
  if (kind == kStored) return std::string(data.substr(0, limit));
  if (kind != kCompressed) return std::nullopt;

  std::array<char, 4096> dictionary{};
  std::copy(kPreset.begin(), kPreset.end(), dictionary.begin());
  std::size_t write = kPreset.size();
  std::string out;
  std::size_t at = 0;
  while (at < data.size() && out.size() < limit) {
    const auto flags = static_cast<unsigned char>(data[at++]);
    for (int bit = 0; bit < 8 && at < data.size() && out.size() < limit; ++bit) {
      if ((flags & (1u << bit)) == 0) {
        dictionary[write] = data[at++];
        out += dictionary[write];
        write = (write + 1) % dictionary.size();
        continue;
      }
      if (at + 2 > data.size()) return out;
      const unsigned reference = static_cast<unsigned char>(data[at]) << 8 | static_cast<unsigned char>(data[at + 1]);
      at += 2;
      std::size_t offset = reference >> 4;
      const std::size_t length = (reference & 0xF) + 2;
      // A reference to where the next byte would be written marks the end.
      if (offset == write) return out;
      for (std::size_t k = 0; k < length && out.size() < limit; ++k) {
        const char c = dictionary[offset];
        offset = (offset + 1) % dictionary.size();
        dictionary[write] = c;
        out += c;
        write = (write + 1) % dictionary.size();
      }
    }
  }
  return out;
}

}  // namespace quorvex::deep
