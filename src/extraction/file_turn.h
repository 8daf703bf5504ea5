// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The steps of one file at its turn, in the order the files were dropped and walked, on the
// thread that takes the intake in: a file without "@" ends there; otherwise the filters are
// taken, the file counted, its status shown, and the addresses that pass the filters handed to
// the host. What the reader found ahead is all it needs; a big file comes in pieces, and its
// turn begins with the first piece whose text showed an "@".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extraction/file_findings.h"
#include "extraction/filter_settings.h"
#include "extraction/intake_host.h"
#include "extraction/scan_progress.h"

namespace quorvex {

struct TurnSettings {
  // The two filter entries, asked once per file, only for a file that holds an "@". Empty:
  // no filter.
  std::function<FilterSettings()> filters;
  // False for a host that shows no status texts: the per-file text is then not even built, as
  // it would be for every file of a tree only to be thrown away.
  bool fileStatus = true;
  // At most this many of a piece's addresses are handed to the host at a time, so that a piece
  // of a dense file does not hold a consumer that must stay responsive for long; 0: a piece's
  // addresses at once (each part handed on separately is a copy).
  std::size_t addressesAtOnce = 4096;
};

class FileTurn {
 public:
  FileTurn(const TurnSettings& settings, std::int32_t& scannedFileCount, ProgressCounters& progress)
      : settings_(settings), count_(scannedFileCount), progress_(progress) {}

  // More: the piece is not yet all handed on; Take it again (a consumer that must stay
  // responsive may first do other things).
  enum class Result { GoOn, More, Stopped, Cancelled };
  // The next piece of the file whose turn it is, told to host, its addresses in parts of at
  // most TurnSettings::addressesAtOnce.
  Result Take(IntakeHost& host, const std::string& path, FileFindings& piece);

 private:
  const TurnSettings& settings_;
  std::int32_t& count_;
  ProgressCounters& progress_;
  FilterSettings filters_;
  bool begun_ = false;  // the file being handed on has shown its "@" and been counted
  std::size_t position_ = 0;  // in the piece being handed on: the first address not yet handed on
  bool pieceStarted_ = false;
  AddressBatch chunk_;  // a part of a piece's addresses, those that pass the filters
  AddressBatch blocked_;  // those of the part that the block list keeps out
  std::vector<unsigned char> isBlocked_;  // for each address of the part: the block list keeps it out
};

}  // namespace quorvex
