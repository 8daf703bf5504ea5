# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Warnings we want on every target of our own.
function(quorvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()
