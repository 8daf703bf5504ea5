// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a PDF holds besides its page text: the targets of its link annotations ("mailto:..."),
// the values of its form fields and the notes of its annotations. They live in the document's
// objects, which a PDF of today keeps in compressed object streams: read through poppler,
// not from the raw bytes, where only an uncompressed file shows them.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::deep {

// One per line, references and link escapes decoded; at most maxBytes. The caller holds
// poppler's lock. Empty for a document poppler cannot open.
std::string PdfLinksAndFields(std::string_view pdf, std::size_t maxBytes);

}  // namespace quorvex::deep
