// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Recognising a format by its first bytes. The magic numbers come first; a mail, which has
// none, is recognised by a header block of lines that only a mail has; UTF-16 without a
// byte-order mark comes last, as it is a guess from the distribution of zero bytes.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "deep/deep_search.h"
#include "deep/sniff_details.h"
#include "deep/utf16_text.h"

namespace quorvex::deep {

namespace {

using namespace std::string_view_literals;

bool At(std::string_view head, std::size_t offset, std::string_view magic) {
  return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
}

bool IsZip(std::string_view head) {
  return At(head, 0, "PK\x03\x04"sv) || At(head, 0, "PK\x05\x06"sv) || At(head, 0, "PK\x07\x08PK\x03\x04"sv);
}

// OpenDocument packages store their media type first and uncompressed, as member "mimetype".
bool IsOpenDocument(std::string_view head) {
  if (!At(head, 0, "PK\x03\x04"sv) || !At(head, 30, "mimetype")) return false;
  const std::string_view after = head.substr(38, 128);
  return after.find("application/vnd.oasis.opendocument.") != std::string_view::npos;
}

// Office Open XML packages name their part list "[Content_Types].xml", usually first.
bool IsOfficeOpenXml(std::string_view head) {
  return head.find("[Content_Types].xml") != std::string_view::npos;
}

bool IsArchive(std::string_view head) {
  static constexpr std::array<std::string_view, 7> kAtStart = {
      "7z\xbc\xaf\x27\x1c"sv, "Rar!\x1a\x07"sv, "!<arch>\n"sv, "xar!"sv, "MSCF\0\0\0\0"sv, "070707"sv, "07070"sv};
  for (std::string_view magic : kAtStart) {
    if (At(head, 0, magic)) return magic != "07070"sv || At(head, 0, "070701") || At(head, 0, "070702");
  }
  if (At(head, 257, "ustar")) return true;
  // LHA: "-lh5-" and its kin after the header's size and checksum.
  if (head.size() >= 7 && At(head, 2, "-l") && head[6] == '-') return true;
  for (std::size_t offset : {0x8001u, 0x8801u, 0x9001u}) {
    if (At(head, offset, "CD001")) return true;
  }
  return false;
}

bool IsCompressed(std::string_view head) {
  if (At(head, 0, "\x1f\x8b\x08"sv)) return true;  // gzip
  // compress: two bytes of magic are met by one random file in 65,536, so the third, its
  // flags, must name a code size of 9 to 16 bits and leave the unused bits clear.
  if (At(head, 0, "\x1f\x9d"sv) && head.size() >= 3) {
    const auto flags = static_cast<unsigned char>(head[2]);
    if ((flags & 0x60) == 0 && (flags & 0x1f) >= 9 && (flags & 0x1f) <= 16) return true;
  }
  if (At(head, 0, "BZh") && head.size() >= 10 && head[3] >= '1' && head[3] <= '9' &&
      (At(head, 4, "1AY&SY") || At(head, 4, "\x17\x72\x45\x38\x50\x90"sv))) {
    return true;
  }
  return At(head, 0, "\xfd" "7zXZ\0"sv) || At(head, 0, "\x28\xb5\x2f\xfd"sv) ||  // xz, zstd
         At(head, 0, "\x04\x22\x4d\x18"sv) || At(head, 0, "LZIP");             // lz4, lzip
}

// OLE2 compound files: Outlook messages, the Office formats before 2007 and more.
bool IsCompound(std::string_view head) { return At(head, 0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv); }

bool IsPdf(std::string_view head) { return head.substr(0, 1024).find("%PDF-") != std::string_view::npos; }

}  // namespace

Format Sniff(std::string_view head) {
  const Format format = SniffContainer(head);
  if (format == Format::Plain && DetectUtf16(head)) return Format::Utf16;
  return format;
}

Format SniffContainer(std::string_view head) {
  if (head.empty()) return Format::Plain;
  if (IsZip(head)) {
    if (IsOpenDocument(head)) return Format::OpenDocument;
    if (IsOfficeOpenXml(head)) return Format::OfficeOpenXml;
    return Format::Archive;
  }
  if (IsCompound(head)) return Format::Compound;
  if (IsCompressed(head)) return Format::Compressed;
  if (IsArchive(head)) return Format::Archive;
  if (IsPdf(head)) return Format::Pdf;
  if (LooksLikeMbox(head)) return Format::Mbox;
  if (LooksLikeMail(head)) return Format::Mail;
  return Format::Plain;
}

bool ScansRawBytes(Format format) {
  return format != Format::Mail && format != Format::Mbox && format != Format::Compound;
}

bool IsContainer(Format format) {
  return format == Format::Archive || format == Format::Compressed || format == Format::OfficeOpenXml ||
         format == Format::OpenDocument;
}

bool IsSevenZip(std::string_view head) { return At(head, 0, "7z\xbc\xaf\x27\x1c"sv); }

}  // namespace quorvex::deep
