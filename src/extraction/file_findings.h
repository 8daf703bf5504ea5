// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What reading and scanning a file found, before the filters and before the file is counted:
// those steps belong to the file's turn. A big file's findings come in several pieces, each
// handed on while the rest is still being read.
#include <cstdint>
#include <string>
#include <vector>

#include "extraction/address_batch.h"

namespace quorvex {

struct FileFindings {
  // How the file's reading ended; only the last piece says.
  enum class End : unsigned char {
    Read,       // read to its end (or it is not the last piece)
    Skipped,    // a read failure was answered with "skip"
    Cancelled,  // a read failure was answered with "cancel": the intake ends
  };

  AddressBatch addresses;    // fit the shape rules, in order
  std::uint64_t bytes = 0;   // read for this piece
  bool hasAtSign = false;    // this piece's text holds an "@"
  bool last = true;          // the file's last piece
  End end = End::Read;
  // Read without deep search, the file is one that deep search would have decoded (noted only
  // when ReadSettings::notePacked asks for it).
  bool packed = false;
  // Finished German texts about the file that did not stop it (a limit of deep search).
  std::vector<std::string> notices;

  // Ready for the next piece or file; the batch keeps its room.
  void Clear() noexcept {
    addresses.Clear();
    bytes = 0;
    hasAtSign = false;
    last = true;
    end = End::Read;
    packed = false;
    notices.clear();
  }
};

}  // namespace quorvex
