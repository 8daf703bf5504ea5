// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Where "-o" puts the list file, decided by what the name stands for:
//
// - "-", /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name a descriptor
//   the command already has. It is written at its position as it is, never reopened: the
//   shell may have connected it to a regular file that holds what other commands wrote before,
//   or that they will write after ("( echo vorher; quorvex-scan -o /dev/stdout ...; echo
//   nachher ) > f"), and opening the name afresh would truncate or replace that file.
// - Anything else that exists and is no regular file or folder (/dev/null, a FIFO, a terminal)
//   is opened for writing and written as a stream; a temporary file renamed over it would
//   destroy the device or pipe for everyone else.
// - A regular file, or a name not taken yet, is replaced safely by WriteWholeFile: the list
//   goes to a temporary file beside it first, so a failure leaves the old file as it was.
#include <string>
#include <string_view>

namespace quorvex::cli {

struct OutputTarget {
  enum class Kind { Descriptor, Stream, File };
  Kind kind = Kind::File;
  int fd = -1;  // for Descriptor
};

// By the name first, then by what stands at the path (links followed).
OutputTarget ClassifyOutputTarget(const std::string& path);

// Writes contents to the target that path names. Returns what went wrong as a German message
// whose names are made visible, or the empty text when all was written, or when the reader of
// a pipe went away early: the reader chose to stop, as with "| head", which is no error.
std::string WriteToOutputTarget(const std::string& path, std::string_view contents);

}  // namespace quorvex::cli
