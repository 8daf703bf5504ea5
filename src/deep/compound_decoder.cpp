// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/compound_decoder.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "deep/compressed_rtf.h"
#include "deep/gobject_ptr.h"
#include "deep/leaf_decoders.h"
#include "deep/member_decoder.h"
#include "deep/utf16_text.h"
#include "deep/workbook_text.h"

namespace quorvex::deep {

namespace {

constexpr std::string_view kPropertyPrefix = "__substg1.0_";
constexpr std::string_view kAttachmentPrefix = "__attach_version1.0_";
// The member name of a message's attachment; the file's own name follows.
constexpr std::string_view kAttachmentName = "Anhang: ";
// Storages inside storages: far more than any real file nests (an embedded message's
// attachment's embedded message is three).
constexpr unsigned kMaxStorageDepth = 32;

void InitGsfOnce() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

bool IsStorage(GsfInput* input) { return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0; }

// A message property's type from its stream name: "__substg1.0_" + 4 hex digits of its id +
// 4 of its type, then "-0000000n" for the values of a multi-valued one.
std::string_view PropertyTag(std::string_view name) {
  if (!name.starts_with(kPropertyPrefix) || name.size() < kPropertyPrefix.size() + 8) return {};
  return name.substr(kPropertyPrefix.size(), 8);
}
bool IsUnicodeString(std::string_view tag, std::string_view name) {
  return tag.ends_with("001F") || (tag.ends_with("101F") && name.size() > kPropertyPrefix.size() + 8);
}
bool IsEightBitString(std::string_view tag, std::string_view name) {
  return tag.ends_with("001E") || (tag.ends_with("101E") && name.size() > kPropertyPrefix.size() + 8);
}

class CompoundWalk {
 public:
  CompoundWalk(DecodeContext& context, unsigned level, std::uint64_t fileBytes)
      : context_(context), level_(level), fileBytes_(fileBytes) {}

  void Storage(GsfInfile* storage, unsigned depth) {
    if (depth > kMaxStorageDepth) {
      Report(NoticeKind::Broken);
      return;
    }
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count && Going(); ++i) {
      const char* rawName = gsf_infile_name_by_index(storage, i);
      const std::string name = rawName != nullptr ? rawName : "";
      GPtr<GsfInput> child(gsf_infile_child_by_index(storage, i));
      if (!child) {
        Report(NoticeKind::Broken);
      } else if (!IsStorage(child.get())) {
        Stream(child.get(), name);
      } else if (std::string_view(name).starts_with(kAttachmentPrefix)) {
        ChainStep step(context_, std::string(kAttachmentName) + AttachmentName(GSF_INFILE(child.get()), attachments_++));
        Storage(GSF_INFILE(child.get()), depth + 1);
      } else if (PropertyTag(name) == "3701000D") {
        EmbeddedMessage(GSF_INFILE(child.get()), depth + 1);
      } else {
        Storage(GSF_INFILE(child.get()), depth + 1);
      }
    }
  }

 private:
  bool Going() const { return !context_.Stopped() && !ended_; }

  void Report(NoticeKind kind) {
    if (!reported_[static_cast<int>(kind)]) context_.Report(kind);
    reported_[static_cast<int>(kind)] = true;
  }

  // Every stream counts against the members limit, and all streams together against the
  // compression ratio: a directory whose entries share their sectors would read the same
  // bytes again and again.
  bool Admit(std::uint64_t bytes) {
    if (++streams_ > context_.limits().membersPerContainer) {
      Report(NoticeKind::MembersLimit);
      ended_ = true;
      return false;
    }
    streamBytes_ += bytes;
    if (streamBytes_ > kRatioCheckAfterBytes &&
        streamBytes_ / (fileBytes_ + kWindowBytes) >= context_.limits().compressionRatio) {
      Report(NoticeKind::RatioLimit);
      ended_ = true;
      return false;
    }
    return true;
  }

  std::optional<std::string> Whole(GsfInput* stream) {
    const gsf_off_t size = gsf_input_size(stream);
    if (size <= 0) return std::string();
    const guint8* bytes = gsf_input_read(stream, static_cast<std::size_t>(size), nullptr);
    if (bytes == nullptr) {
      Report(NoticeKind::Broken);
      return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  }

  void Stream(GsfInput* stream, std::string_view name) {
    const gsf_off_t size = gsf_input_size(stream);
    if (size <= 0 || !Admit(static_cast<std::uint64_t>(size))) return;
    const std::string_view tag = PropertyTag(name);
    const bool unicode = IsUnicodeString(tag, name);
    if (unicode || IsEightBitString(tag, name)) {
      std::optional<std::string> bytes = Whole(stream);
      if (!bytes) return;
      if (unicode) {
        Utf16Transcriber transcriber(Utf16Order::LittleEndian);
        WriteText(context_, transcriber.Feed(*bytes));
      } else {
        WriteText(context_, *bytes);
      }
      return;
    }
    if (tag == "10090102") {
      const std::optional<std::string> bytes = Whole(stream);
      if (!bytes) return;
      if (const std::optional<std::string> rtf = DecompressRtf(*bytes, std::uint64_t{64} << 20)) {
        if (!Admit(rtf->size())) return;
        WriteText(context_, *rtf);
        return;
      }
      MemoryBlocks blocks(*bytes);
      DecodeMember(context_, blocks, level_);
      return;
    }
    if (name == "Workbook") {
      if (const std::optional<std::string> bytes = Whole(stream)) Workbook(*bytes);
      return;
    }
    StreamBlocks blocks(stream);
    DecodeMember(context_, blocks, level_);
  }

  void Workbook(const std::string& bytes) {
    const WorkbookText text = ReadWorkbookText(bytes);
    if (text.notBiff8) {
      MemoryBlocks blocks(bytes);
      DecodeMember(context_, blocks, level_);
      return;
    }
    if (!text.strings.empty()) WriteText(context_, text.strings);
    if (!text.otherRecords.empty() && !context_.Stopped()) {
      MemoryBlocks blocks(text.otherRecords);
      DecodePlainText(context_, blocks);
    }
    if (text.encrypted) Report(NoticeKind::Encrypted);
  }

  // An attachment's name: its long file name, its short one, its display name.
  std::string AttachmentName(GsfInfile* storage, int index) {
    for (const char* property : {"__substg1.0_3707001F", "__substg1.0_3704001F", "__substg1.0_3001001F"}) {
      GPtr<GsfInput> stream(gsf_infile_child_by_name(storage, property));
      if (!stream || IsStorage(stream.get())) continue;
      const gsf_off_t size = gsf_input_size(stream.get());
      if (size < 2 || size > 4096) continue;
      const guint8* bytes = gsf_input_read(stream.get(), static_cast<std::size_t>(size), nullptr);
      if (bytes == nullptr) continue;
      std::u16string units;
      for (gsf_off_t k = 0; k + 1 < size; k += 2) {
        const auto unit = static_cast<char16_t>(bytes[k] | bytes[k + 1] << 8);
        if (unit == 0) break;
        units += unit;
      }
      GError* error = nullptr;
      char* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()),
                                   static_cast<glong>(units.size()), nullptr, nullptr, &error);
      if (error != nullptr) g_error_free(error);
      std::string name = utf8 != nullptr ? utf8 : "";
      g_free(utf8);
      if (!name.empty()) return name;
    }
    return std::to_string(index + 1);
  }

  // An attached message is a container inside the message.
  void EmbeddedMessage(GsfInfile* storage, unsigned depth) {
    if (level_ + 1 > context_.limits().depth) {
      context_.Report(NoticeKind::DepthLimit);
      return;
    }
    ++level_;
    Storage(storage, depth);
    --level_;
  }

  // A stream's bytes in windows, for the decoders that stream.
  class StreamBlocks : public BlockSource {
   public:
    explicit StreamBlocks(GsfInput* input) : input_(input) {}
    std::string_view Next() override {
      const gsf_off_t rest = gsf_input_remaining(input_);
      if (rest <= 0) return {};
      const std::size_t take = static_cast<std::size_t>(std::min<gsf_off_t>(rest, kWindowBytes));
      const guint8* bytes = gsf_input_read(input_, take, nullptr);
      if (bytes == nullptr) return {};
      return std::string_view(reinterpret_cast<const char*>(bytes), take);
    }

   private:
    GsfInput* input_;
  };

  DecodeContext& context_;
  unsigned level_;
  std::uint64_t fileBytes_;
  std::uint64_t streams_ = 0;
  std::uint64_t streamBytes_ = 0;
  int attachments_ = 0;
  bool ended_ = false;
  bool reported_[8] = {};
};

}  // namespace

void DecodeCompound(DecodeContext& context, BlockSource& source, unsigned level) {
  const std::optional<std::string> bytes = ReadWhole(source, kHeldBytesLimit);
  if (context.Stopped()) return;
  if (!bytes) {
    context.Report(NoticeKind::HeldBytesLimit);
    return;
  }
  InitGsfOnce();
  GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes->data()),
                                            static_cast<gsf_off_t>(bytes->size()), FALSE));
  GError* error = nullptr;
  GPtr<GsfInfile> root(input ? gsf_infile_msole_new(input.get(), &error) : nullptr);
  if (error != nullptr) g_error_free(error);
  if (!root) {
    // Not a compound file after all, or one broken beyond opening: its bytes as they stand,
    // so that deep search finds no less than the plain scan would.
    context.Report(NoticeKind::Broken);
    MemoryBlocks raw(*bytes);
    DecodePlainText(context, raw);
    return;
  }
  CompoundWalk(context, level, bytes->size()).Storage(root.get(), 0);
}

}  // namespace quorvex::deep
