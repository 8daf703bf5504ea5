// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Title-casing of file names for the status line. Texts are UTF-8; letters are Unicode
// letters. Bytes that are not valid UTF-8 are not letters and pass unchanged.
#include <string>
#include <string_view>

namespace quorvex {

// True when the first character of the text is a letter. Empty text gives false.
bool IsLetterChar(std::string_view text);

// Every run of letters begins with a capital and goes on in small letters; everything that is
// not a letter stays and separates runs: "mein_adressbuch.txt" -> "Mein_Adressbuch.Txt".
std::string TitleCaseWords(std::string_view text);

}  // namespace quorvex
