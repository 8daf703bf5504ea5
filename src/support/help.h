// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The HTML help: one page beside the program, opened in the user's browser.
#include <array>
#include <string>

class QWidget;

namespace quorvex {

class InformationBox;
class UrlOpener;

// The eight places the page may lie, in the order they are tried: index.htm, index.html,
// hilfe.htm, hilfe.html, then the same four in the subfolder "hilfe". A folder that already
// ends in "/" gets no second one.
std::array<std::string, 8> HelpFileCandidates(const std::string& programFolder);

// The installed page: index.htm in the folder for architecture-independent data
// (share/quorvex), found from the program folder (lib/quorvex) as the package lays them out.
std::string InstalledHelpFile(const std::string& programFolder);

// The first candidate that FileExists sees (a page hidden through ".hidden" is passed
// over), then the installed page, or the empty text.
std::string FindHelpFile(const std::string& programFolder);

// Opens the help page of programFolder in the browser, or tells the user it is missing.
void ShowHelp(const std::string& programFolder, InformationBox& box, UrlOpener& opener, QWidget* parent);

}  // namespace quorvex
