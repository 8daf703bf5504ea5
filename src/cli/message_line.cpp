// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/message_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cli/cli_texts.h"
#include "extraction/intake_host.h"
#include "util/messages.h"
#include "util/utf8.h"
#include "util/visible_bytes.h"

namespace quorvex::cli {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string MessageLine(std::string_view text) {
  std::string line(cli_text::kProgramName);
  line += ": ";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsLineBreak(text[at])) {
      while (at + 1 < text.size() && IsLineBreak(text[at + 1])) ++at;
      if (at + 1 < text.size()) line.push_back(' ');
    } else if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
        line += VisibleBytes(text.substr(at, 1));
      } else {
        line.push_back(text[at]);
      }
    } else {
      // A C1 control (U+009B reads as the start of a terminal command) or a byte that is not
      // UTF-8 is shown as its escape; the rest of UTF-8 stands as it is.
      const utf8::Decoded decoded = utf8::DecodeAt(text, at);
      const std::string_view sequence = text.substr(at, decoded.length);
      if (decoded.valid && decoded.codePoint > 0x9f) {
        line.append(sequence);
      } else {
        line += VisibleBytes(sequence);
      }
      at += decoded.length - 1;
    }
  }
  line.push_back('\n');
  return line;
}

std::string WithVisibleStopPath(const std::string& text) {
  using Frame = std::pair<std::string_view, std::string_view>;
  constexpr std::array<Frame, 2> kFrames = {Frame{text::kPathUnreadableBefore, text::kPathUnreadableAfter},
                                            Frame{text::kPathInvalidBefore, text::kPathInvalidAfter}};
  for (const auto& [before, after] : kFrames) {
    if (text.size() >= before.size() + after.size() && text.starts_with(before) && text.ends_with(after)) {
      const std::string_view path =
          std::string_view(text).substr(before.size(), text.size() - before.size() - after.size());
      return std::string(before) + VisibleBytes(path) + std::string(after);
    }
  }
  return text;
}

std::optional<std::string> UnreadablePathOf(std::string_view text) {
  const std::string_view before = text::kPathUnreadableBefore;
  const std::string_view after = text::kPathUnreadableAfter;
  if (text.size() < before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after)) {
    return std::nullopt;
  }
  return std::string(text.substr(before.size(), text.size() - before.size() - after.size()));
}

}  // namespace quorvex::cli
