// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The finished texts an intake hands on; the templates live in util/messages.h.
#include <string>

#include "extraction/intake_host.h"
#include "util/message_text.h"
#include "util/messages.h"
#include "util/paths.h"
#include "util/title_case.h"

namespace quorvex {

std::string FilteringStatusText(std::string_view path, std::int32_t fileNumber) {
  std::string status = TitleCaseWords(FileNamePart(path));
  status += text::kStatusFilteringMiddle;
  status += std::to_string(fileNumber);
  status += text::kStatusFilteringEnd;
  return status;
}

std::string ReadFailureMessage(std::string_view path) {
  return FormatMessageText(text::kReadFailureTemplate, {path, text::kProductName});
}

std::string PathUnreadableMessage(std::string_view path) {
  std::string text(text::kPathUnreadableBefore);
  text += path;
  text += text::kPathUnreadableAfter;
  return text;
}

std::string PathInvalidMessage(std::string_view path) {
  std::string text(text::kPathInvalidBefore);
  text += path;
  text += text::kPathInvalidAfter;
  return text;
}

}  // namespace quorvex
