// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// A message held in memory, walked along its lines without building an object tree: header
// blocks split into fields, multiparts followed from boundary to boundary, and every body
// part decoded from base64 or quoted-printable on its way to the member decoders. It hands on
// the same texts, in the same order, as the walk over GMime's parse of the message
// (mail_decoder.cpp), and costs a fraction of it; GMime is asked only for what it does best,
// fields that hold encoded words or 8-bit bytes, and the parameters of a part that has a name.
//
// Lines end in LF or, throughout the message, in CR LF. A message of a shape whose reading is
// not plain (line ends of both kinds or a CR of its own, zero bytes, a field
// without a name, a boundary that is never closed or is closed by an outer one, an embedded
// message, encrypted parts, a transfer encoding other than base64, quoted-printable, 7bit,
// 8bit or binary, multiparts nested deeper than kWalkedNesting, a header block of more than
// kWalkedFields fields) is left whole to GMime: the walker reads the whole message's shape
// before it hands on anything. Parts past the container's limit are read for their shape but
// not kept, so a message of a million parts costs no more memory than one at the limit.
#include <cstddef>
#include <string_view>

#include "deep/decode_context.h"

namespace quorvex::deep {

// Multiparts nested deeper than this are GMime's to parse (and to cut at its own limit).
inline constexpr unsigned kWalkedNesting = 64;
// A header block with more fields than this is GMime's: the walker's state stays small.
inline constexpr std::size_t kWalkedFields = 10'000;

// Hands on the texts of message (its parts at `level`) and returns true; returns false, having
// handed on nothing, when the message is of a shape left to GMime.
bool WalkHeldMessage(DecodeContext& context, std::string_view message, unsigned level);

}  // namespace quorvex::deep
