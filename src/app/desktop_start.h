// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Building the application object on the desktop. Without a display that Qt can reach (no
// DISPLAY or WAYLAND_DISPLAY, or a server that does not answer), Qt gives up inside its
// constructor with abort() and several English lines; the program instead says in one German
// line that it needs a graphical desktop and ends with status 1. Platforms that need no
// display (offscreen, as the tests use) start as before.
#include <QApplication>
#include <memory>

namespace quorvex {

// argc must outlive the application, as Qt keeps a reference to it. Qt takes its own options
// (-platform and the like) out of argc and argv. Does not return when no display is reachable.
std::unique_ptr<QApplication> StartOnDesktop(int& argc, char** argv);

}  // namespace quorvex
