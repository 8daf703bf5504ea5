// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The parts of recognising a format that the decoders need on their own.
#include <string_view>

namespace quorvex::deep {

// A header block of a mail at the very start: only header lines (and their folded
// continuations) up to the first empty line or the end of head, with at least two fields that
// mails carry, one of them a field that only mails carry (From, Date, Received, ...).
bool LooksLikeMail(std::string_view head);
// A "From " line, then a mail.
bool LooksLikeMbox(std::string_view head);
// 7-Zip archives keep their directory at the end and are read with random access.
bool IsSevenZip(std::string_view head);
// An XML document: optional byte-order mark and white space, then "<".
bool LooksLikeXml(std::string_view head);

}  // namespace quorvex::deep
