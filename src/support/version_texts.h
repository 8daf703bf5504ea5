// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The version texts that the links and the About dialog show, gathered at one moment so a
// caller (or a test) can hand in its own.
#include <QString>

namespace quorvex {

struct VersionTexts {
  QString full;             // the program's, e.g. "1.8.8"
  QString shortInBrackets;  // the program's, e.g. " (V1.8)"
  QString systemName;       // "Windows" on Windows, else the kernel's name, e.g. "Linux"
  QString systemVersion;    // e.g. "6.1.0"
};

// The running program's and system's texts.
VersionTexts RunningVersionTexts();

// A kernel type as Qt reports it ("linux", "freebsd", "winnt") as a name to show: "Windows"
// for any Windows kernel, otherwise the first letter in capitals ("Linux", "Freebsd").
QString SystemNameToShow(const QString& kernelType);

}  // namespace quorvex
