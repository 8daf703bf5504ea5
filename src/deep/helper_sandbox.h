// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The walls around the decoding helper: resource limits, no new privileges, and a seccomp
// filter that lets the decoders compute, allocate and talk to the program over the descriptors
// already open, and refuses (EPERM) opening files, the network, new processes and programs.
// What the decoders load from disk (GMime's and libiconv's charset tables, the locale) is
// loaded before the filter, by decoding a few small files of each kind.
#include <cstdint>
#include <string>

namespace quorvex::deep::guard {

// Decodes a mail, a zip, a gzip and a PDF in memory and opens the charset converters that mails
// and archives ask for, so that nothing is left to load once files can no longer be opened.
void PrepareDecoders();

// Limits the address space to memoryBytes (not under AddressSanitizer, whose shadow memory
// alone is far bigger), forbids core files and new descriptors, and installs the filter. Empty when
// done, otherwise what failed.
std::string EnterSandbox(std::uint64_t memoryBytes);

// Processor time for the next file: seconds on top of what the helper used so far, then
// SIGXCPU ends it (the program's own clock ends it before that; this one holds when the
// program is gone).
void AllowProcessorTime(std::uint32_t seconds);

// A fatal signal (abort, a segmentation fault) near the memory limit is reported as running
// out of memory (Frame::OutOfMemory) before the helper ends.
void ReportMemoryDeathsOn(int channelFd, std::uint64_t memoryBytes);

}  // namespace quorvex::deep::guard
