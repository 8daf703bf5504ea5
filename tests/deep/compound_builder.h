// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Compound files for the tests, written by libgsf's writer in memory, and a way to give them
// the scattered sectors that real files have.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::deep::testing {

struct CompoundStream {
  // Storages and the stream's name, separated by "/": "__attach_version1.0_#00000000/__substg1.0_37010102".
  std::string path;
  std::string data;
};

std::string MakeCompound(const std::vector<CompoundStream>& streams);

// Text as UTF-16LE, as a message's ...001F properties hold it.
std::string Utf16Le(std::string_view ascii);

// Swaps two sectors of 512 bytes on disk and mends every reference to them (allocation table,
// header, directory), so the file reads the same through a library while its raw bytes hold
// those sectors in the other order.
void SwapSectors(std::string& compound, std::uint32_t first, std::uint32_t second);

// Every stream whose name starts with prefix is pointed at the sectors of the stream named
// target, with its size: a directory whose entries share their data.
void ShareSectors(std::string& compound, std::string_view target, std::string_view prefix);

// The number of the sector that holds the byte at `offset` of the file.
std::uint32_t SectorAt(std::size_t offset);

// An Outlook message whose body holds "nitingajale@hotmail.com" across the seam between its
// first two sectors, which lie on disk in the other order: its raw bytes show
// "tingajale@hotmail.com" after the bytes of another sector.
std::string SeamMessage();

// An Excel workbook stream whose shared string "mail@peterjul.dk" is cut after its "m" by a
// CONTINUE record, as a compound file.
std::string SplitStringWorkbook();

}  // namespace quorvex::deep::testing
