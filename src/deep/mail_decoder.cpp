// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/mail_decoder.h"

#include <gmime/gmime.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "deep/gmime_source_stream.h"
#include "deep/gobject_ptr.h"
#include "deep/leaf_decoders.h"
#include "deep/mail_rejects.h"
#include "deep/mail_walker.h"
#include "deep/mbox_splitter.h"
#include "deep/member_decoder.h"

namespace quorvex::deep {

namespace {

// A decoded part's bytes, pulled through GMime's decoding filter in windows.
class GmimeBlocks : public BlockSource {
 public:
  explicit GmimeBlocks(GMimeStream* stream) : stream_(stream), buffer_(NewWindowBuffer()) {}
  std::string_view Next() override {
    if (ended_) return {};
    const ssize_t got = g_mime_stream_read(stream_, buffer_.get(), kWindowBytes);
    if (got <= 0) {
      ended_ = true;
      return {};
    }
    return std::string_view(buffer_.get(), static_cast<std::size_t>(got));
  }

 private:
  GMimeStream* stream_;
  std::unique_ptr<char[]> buffer_;
  bool ended_ = false;
};

class MailWalk {
 public:
  MailWalk(DecodeContext& context, unsigned level) : context_(context), level_(level) {}

  void Message(GMimeMessage* message) {
    WriteText(context_, HeaderText(GMIME_OBJECT(message)));
    if (GMimeObject* body = g_mime_message_get_mime_part(message)) Object(body);
  }

 private:
  // A header block as decoded (unfolded, encoded words decoded) and, where that differs, as
  // written: an address may stand in either form only.
  static std::string HeaderText(GMimeObject* object) {
    std::string text;
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
      GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
      const char* name = g_mime_header_get_name(header);
      const char* value = g_mime_header_get_value(header);
      const char* raw = g_mime_header_get_raw_value(header);
      text += name ? name : "";
      text += ": ";
      text += value ? value : "";
      text += '\n';
      if (raw != nullptr && (value == nullptr || std::string_view(raw) != value)) {
        text += name ? name : "";
        text += ":";
        text += raw;
        if (text.back() != '\n') text += '\n';
      }
    }
    return text;
  }

  void Object(GMimeObject* object) {
    if (context_.Stopped() || limitReported_) return;
    if (++parts_ > context_.limits().membersPerContainer) {
      context_.Report(NoticeKind::MembersLimit);
      limitReported_ = true;
      return;
    }
    // Every part's own header block (Content-Type's parameters, Content-ID, ...), as the scan
    // of the raw bytes would see it.
    const std::string headers = HeaderText(object);
    if (!headers.empty()) WriteText(context_, headers);
    if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner == nullptr) return;
      if (level_ + 1 > context_.limits().depth) {
        context_.Report(NoticeKind::DepthLimit);
        return;
      }
      MailWalk(context_, level_ + 1).Message(inner);
    } else if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
      context_.Report(NoticeKind::Encrypted);
    } else if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      const int count = g_mime_multipart_get_count(multipart);
      // GMime parses no deeper: what is inside stands in the prologue, written as it stands.
      if (count == 0 && nesting_ >= kMailNestingLimit) context_.Report(NoticeKind::NestingLimit);
      if (const char* prologue = g_mime_multipart_get_prologue(multipart)) WriteText(context_, prologue);
      ++nesting_;
      for (int i = 0; i < count; ++i) Object(g_mime_multipart_get_part(multipart, i));
      --nesting_;
      if (const char* epilogue = g_mime_multipart_get_epilogue(multipart)) WriteText(context_, epilogue);
    } else if (GMIME_IS_APPLICATION_PKCS7_MIME(object) &&
               g_mime_application_pkcs7_mime_get_smime_type(GMIME_APPLICATION_PKCS7_MIME(object)) ==
                   GMIME_SECURE_MIME_TYPE_ENVELOPED_DATA) {
      context_.Report(NoticeKind::Encrypted);
    } else if (GMIME_IS_PART(object)) {
      Part(GMIME_PART(object));
    }
  }

  void Part(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) return;
    GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
    if (raw == nullptr) return;
    g_mime_stream_reset(raw);
    GPtr<GMimeStream> decoded(g_mime_stream_filter_new(raw));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
      GPtr<GMimeFilter> filter(g_mime_filter_basic_new(encoding, FALSE));
      g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded.get()), filter.get());
    }
    // An attachment with a file name is a member of that name; the body's texts belong to
    // the mail itself.
    std::optional<ChainStep> step;
    const char* fileName = g_mime_part_get_filename(part);
    if (fileName != nullptr && *fileName != '\0') step.emplace(context_, fileName);
    GmimeBlocks blocks(decoded.get());
    DecodeMember(context_, blocks, level_);
    if (context_.Stopped()) return;
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
      // What the decoding passed over, as it stands.
      g_mime_stream_reset(raw);
      GmimeBlocks rawBlocks(raw);
      if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
        ScanWhatBase64Skips(context_, rawBlocks);
      } else {
        ScanAroundUuencode(context_, rawBlocks);
      }
    }
  }

  DecodeContext& context_;
  unsigned level_;
  std::uint64_t parts_ = 0;
  unsigned nesting_ = 0;  // multiparts around the object walked
  bool limitReported_ = false;
};

// The first bytes of a message as GMime reads them, kept so that a message GMime cannot make
// anything of is still scanned as it stands.
class KeptStart : public BlockSource {
 public:
  static constexpr std::size_t kKeptBytes = 1024 * 1024;

  explicit KeptStart(BlockSource& inner) : inner_(inner) {}
  std::string_view Next() override {
    const std::string_view block = inner_.Next();
    const std::size_t room = kKeptBytes - kept_.size();
    kept_.append(block.substr(0, room));
    cut_ = cut_ || block.size() > room;
    return block;
  }
  std::string_view Kept() const noexcept { return kept_; }
  bool Cut() const noexcept { return cut_; }

 private:
  BlockSource& inner_;
  std::string kept_;
  bool cut_ = false;
};

// Bytes already read, then the rest of a source.
class ReadThenRest : public BlockSource {
 public:
  ReadThenRest(std::string_view read, std::string_view pending, BlockSource& rest)
      : read_(read), pending_(pending), rest_(rest) {}
  std::string_view Next() override {
    if (!read_.empty()) return std::exchange(read_, std::string_view());
    if (!pending_.empty()) return std::exchange(pending_, std::string_view());
    return rest_.Next();
  }

 private:
  std::string_view read_;
  std::string_view pending_;
  BlockSource& rest_;
};

// Messages up to this size are held and walked (mail_walker.h); bigger ones, and those of a
// shape the walker leaves alone, are parsed by GMime. Nearly every mail is smaller; one with
// attachments of several megabytes would be held twice over while GMime holds it once.
constexpr std::size_t kWalkedBytes = std::size_t{1} << 20;

void DecodeMessage(DecodeContext& context, BlockSource& source, unsigned level) {
  std::string held;
  std::string_view pending;
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) {
    if (held.size() + block.size() > kWalkedBytes) {
      pending = block;
      break;
    }
    held.append(block);
  }
  if (context.Stopped()) return;
  if (pending.empty() && WalkHeldMessage(context, held, level)) return;
  ReadThenRest again(held, pending, source);
  DecodeMessageWithGmime(context, again, level);
}

}  // namespace

// One message through GMime. What GMime cannot parse, and what is left of a message cut at the
// held-bytes limit, goes on as plain text: deep search never finds less in a mail than a scan
// of its raw bytes would.
void DecodeMessageWithGmime(DecodeContext& context, BlockSource& source, unsigned level) {
  KeptStart kept(source);
  GPtr<GMimeStream> stream(NewSourceStream(kept));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  g_mime_parser_set_persist_stream(parser.get(), FALSE);
  // A message is held in memory while it is parsed: one without end is cut off.
  AllowMore(stream.get(), kHeldBytesLimit);
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (context.Stopped()) return;
  if (!message) {
    // Bytes GMime read past the kept ones are gone; the notice says so.
    if (kept.Cut()) context.Report(NoticeKind::Broken);
    WriteText(context, kept.Kept());
    DecodePlainText(context, source);
    return;
  }
  MailWalk(context, level).Message(message.get());
  if (AllowanceSpent(stream.get()) && !context.Stopped()) {
    context.Report(NoticeKind::HeldBytesPart);
    DecodePlainText(context, source);
  }
}

void DecodeMail(DecodeContext& context, BlockSource& source, bool mbox, unsigned level) {
  if (!mbox) {
    DecodeMessage(context, source, level);
    return;
  }
  MboxSplitter mailbox(source);
  std::uint64_t messages = 0;
  bool limitReported = false;
  while (!context.Stopped() && mailbox.NextMessage()) {
    // The separator names the sender: its address counts like any other.
    WriteText(context, mailbox.Separator());
    if (++messages <= context.limits().membersPerContainer) {
      DecodeMessage(context, mailbox.Message(), level);
      continue;
    }
    // A mailbox's messages are bounded by its bytes, unlike an archive's entries; past the
    // limit they are scanned as they stand rather than dropped.
    if (!limitReported) context.Report(NoticeKind::MembersLimit);
    limitReported = true;
    DecodePlainText(context, mailbox.Message());
  }
}

}  // namespace quorvex::deep
