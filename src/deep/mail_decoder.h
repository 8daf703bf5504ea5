// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Mails and mbox files: the header block with its encoded words decoded, then
// every body part decoded from base64 or quoted-printable, so an address cut by a soft line
// break is whole again. Each part goes on as a stream of its own, so an attached zip is opened
// and an attached text scanned. An mbox is cut into its messages by MboxSplitter and each
// message read on its own: walked (mail_walker.h) where it is held and of a plain shape, else
// parsed by GMime; what GMime cannot make a message of is scanned as it stands.
#include "deep/block_source.h"
#include "deep/decode_context.h"

namespace quorvex::deep {

// The parts lie at `level`; a message inside a message one level further in.
void DecodeMail(DecodeContext& context, BlockSource& source, bool mbox, unsigned level);

// One message as GMime parses it, whatever its shape: a message bigger than the walker holds,
// or of a shape it leaves alone (mail_walker.h).
void DecodeMessageWithGmime(DecodeContext& context, BlockSource& source, unsigned level);

}  // namespace quorvex::deep
