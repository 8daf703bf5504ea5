// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The command's messages as lines of standard error: each message exactly one line, headed by
// the program's name, so that a script can read them line by line and a person can grep them.
// The window's texts break their lines with a carriage return; here those breaks become
// spaces. The names in a message are made visible (util/visible_bytes.h) before they are put
// into it, so a carriage return or escape character in a file name can neither split the line
// nor overwrite it on a terminal.
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::cli {

// "quorvex-scan: " + text + "\n". Every run of CR and LF in the text becomes one space (none
// at its end); every other control character but tab (C1 controls included) and every byte
// that is not UTF-8 is shown as \xNN, as a last guard.
std::string MessageLine(std::string_view text);

// A refusal of a given path, as the intake words it ("Auf die Datei '...'" and "Der
// Verzeichnisname '...'"), with the path made visible. Another text is returned unchanged.
std::string WithVisibleStopPath(const std::string& text);

// The path of a refusal "Auf die Datei '...' kann nicht zugegriffen werden", as it was given;
// nothing for another text.
std::optional<std::string> UnreadablePathOf(std::string_view text);

}  // namespace quorvex::cli
