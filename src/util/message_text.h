// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Message templates: one-line texts with backslash escapes and numbered placeholders
// (%1 .. %10), so a whole message, line breaks included, is one plain string.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quorvex {

// \t tab, \n carriage return alone, \l line feed, \h double quote, \\ backslash (letters
// case-insensitive); any other escaped character stands for itself; a lone trailing
// backslash is dropped. What an escape writes is never read again.
std::string DecodeEscapes(std::string_view messageTemplate);

// %10 takes value 10, %1..%9 their value; a missing value counts as empty. Values are
// inserted as they are: never searched for escapes or placeholders.
std::string FillPlaceholders(std::string_view decoded, std::span<const std::string_view> values);

// DecodeEscapes, then FillPlaceholders. At most ten values are used.
std::string FormatMessageText(std::string_view messageTemplate,
                              std::initializer_list<std::string_view> values = {});

}  // namespace quorvex
