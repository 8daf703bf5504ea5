// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/member_decoder.h"

#include "deep/archive_decoder.h"
#include "deep/compound_decoder.h"
#include "deep/leaf_decoders.h"
#include "deep/mail_decoder.h"
#include "deep/pdf_decoder.h"

namespace quorvex::deep {

void DecodeMember(DecodeContext& context, BlockSource& source, unsigned level) {
  PeekedSource peeked(source);
  DecodeAs(context, Sniff(peeked.Head()), peeked, level, false);
}

void DecodeAs(DecodeContext& context, Format format, PeekedSource& source, unsigned level, bool rawBytesScanned) {
  if (context.Stopped()) return;
  switch (format) {
    case Format::Plain:
      if (!rawBytesScanned) DecodePlainText(context, source);
      return;
    case Format::Utf16:
      DecodeUtf16Text(context, source);
      return;
    case Format::Pdf:
      DecodePdf(context, source, !rawBytesScanned);
      return;
    case Format::Mail:
    case Format::Mbox:
    case Format::Compound:
    case Format::Archive:
    case Format::Compressed:
    case Format::OfficeOpenXml:
    case Format::OpenDocument:
      break;
  }
  // A container: its members lie one level further in.
  if (level + 1 > context.limits().depth) {
    context.Report(NoticeKind::DepthLimit);
    return;
  }
  if (format == Format::Mail || format == Format::Mbox) {
    DecodeMail(context, source, format == Format::Mbox, level + 1);
  } else if (format == Format::Compound) {
    DecodeCompound(context, source, level + 1);
  } else {
    DecodeArchive(context, source, format, level + 1);
  }
}

}  // namespace quorvex::deep
