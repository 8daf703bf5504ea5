// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/archive_decoder.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "deep/leaf_decoders.h"
#include "deep/member_decoder.h"
#include "deep/sniff_details.h"

namespace quorvex::deep {

namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// What libarchive reads: the container's own bytes, pulled from its source or, for formats
// that need random access, held in memory.
struct Input {
  explicit Input(DecodeContext& decodeContext) : context(decodeContext), limits(decodeContext.limits()) {}

  DecodeContext& context;
  const Limits& limits;
  BlockSource* source = nullptr;       // streaming
  std::string_view held;               // in memory
  std::uint64_t position = 0;          // in memory: where the next read starts
  std::uint64_t consumed = 0;          // bytes handed to libarchive so far
  archive* reader = nullptr;
  bool ratioExceeded = false;          // the container's compressed stream is a bomb
  // A zip's last bytes, for its comment, which libarchive does not hand out; null otherwise.
  std::string* zipTail = nullptr;
};

// A zip's end record (22 bytes) and the longest comment it can announce.
constexpr std::size_t kZipTailBytes = 22 + 0xFFFF;

void KeepTail(std::string& tail, std::string_view block) {
  tail.append(block);
  if (tail.size() > 2 * kZipTailBytes) tail.erase(0, tail.size() - kZipTailBytes);
}

bool RatioExceeded(const Limits& limits, std::uint64_t produced, std::uint64_t stored) {
  // One window more than was read counts as stored: libarchive reads ahead, so a member may
  // produce much while reading nothing new.
  return produced > kRatioCheckAfterBytes && produced / (stored + kWindowBytes) >= limits.compressionRatio;
}

la_ssize_t ReadStream(archive* a, void* data, const void** buffer) {
  auto& input = *static_cast<Input*>(data);
  if (input.context.Stopped()) {
    archive_set_error(a, ECANCELED, "decoding stopped");
    return -1;
  }
  // The decompressed stream under the archive format (a tar.gz's tar) is judged as a whole:
  // passing over a member means decompressing it too.
  const la_int64_t produced = archive_filter_bytes(a, 0);
  if (produced > 0 && RatioExceeded(input.limits, static_cast<std::uint64_t>(produced), input.consumed)) {
    input.ratioExceeded = true;
    archive_set_error(a, ECANCELED, "compression ratio limit");
    return -1;
  }
  const std::string_view block = input.source->Next();
  if (input.context.Stopped()) {
    archive_set_error(a, EIO, "read failure");
    return -1;
  }
  input.consumed += block.size();
  if (input.zipTail != nullptr) KeepTail(*input.zipTail, block);
  *buffer = block.data();
  return static_cast<la_ssize_t>(block.size());
}

la_ssize_t ReadHeld(archive*, void* data, const void** buffer) {
  auto& input = *static_cast<Input*>(data);
  const std::string_view rest = input.held.substr(std::min<std::uint64_t>(input.position, input.held.size()));
  const std::string_view block = rest.substr(0, kWindowBytes);
  input.position += block.size();
  input.consumed += block.size();
  *buffer = block.data();
  return static_cast<la_ssize_t>(block.size());
}

la_int64_t SeekHeld(archive*, void* data, la_int64_t offset, int whence) {
  auto& input = *static_cast<Input*>(data);
  const auto size = static_cast<la_int64_t>(input.held.size());
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(input.position);
  if (whence == SEEK_END) base = size;
  la_int64_t target = base + offset;
  if (target < 0) return ARCHIVE_FATAL;
  if (target > size) target = size;
  input.position = static_cast<std::uint64_t>(target);
  return target;
}

la_int64_t SkipHeld(archive* a, void* data, la_int64_t request) {
  auto& input = *static_cast<Input*>(data);
  const la_int64_t before = static_cast<la_int64_t>(input.position);
  return SeekHeld(a, data, request, SEEK_CUR) - before;
}

// The filters and formats a container of this format may need; none that calls an outside
// program.
bool Configure(archive* a, Format format) {
  if (format == Format::Compressed) {
    for (auto* support : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
                          archive_read_support_filter_xz, archive_read_support_filter_lzma,
                          archive_read_support_filter_lzip, archive_read_support_filter_zstd,
                          archive_read_support_filter_lz4, archive_read_support_filter_compress}) {
      if (support(a) != ARCHIVE_OK) return false;
    }
    // An empty stream is a stream still (gzip of nothing is twenty bytes), not a broken one.
    return archive_read_support_format_raw(a) == ARCHIVE_OK && archive_read_support_format_empty(a) == ARCHIVE_OK;
  }
  if (format != Format::Archive) return archive_read_support_format_zip_streamable(a) == ARCHIVE_OK;
  for (auto* support : {archive_read_support_format_zip_streamable, archive_read_support_format_7zip,
                        archive_read_support_format_rar, archive_read_support_format_rar5,
                        archive_read_support_format_tar, archive_read_support_format_cpio,
                        archive_read_support_format_iso9660, archive_read_support_format_ar,
                        archive_read_support_format_xar, archive_read_support_format_cab,
                        archive_read_support_format_lha}) {
    if (support(a) != ARCHIVE_OK) return false;
  }
  return true;
}

// One member's data, block by block, watched for its compression ratio.
class MemberSource : public BlockSource {
 public:
  MemberSource(Input& input) : input_(input), consumedAtStart_(input.consumed) {}

  std::string_view Next() override {
    while (!ended_) {
      const void* buffer = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int result = archive_read_data_block(input_.reader, &buffer, &size, &offset);
      if (result == ARCHIVE_EOF) break;
      if (result < ARCHIVE_WARN) {
        ended_ = true;
        broken_ = !input_.context.Stopped() && !input_.ratioExceeded;
        if (broken_) input_.context.Report(NoticeKind::Broken);
        break;
      }
      if (size == 0) continue;
      produced_ += size;
      if (RatioExceeded(input_.limits, produced_, input_.consumed - consumedAtStart_)) {
        input_.context.Report(NoticeKind::RatioLimit);
        ratioStopped_ = true;
        break;
      }
      return std::string_view(static_cast<const char*>(buffer), size);
    }
    ended_ = true;
    return {};
  }

  bool Broken() const noexcept { return broken_; }
  bool RatioStopped() const noexcept { return ratioStopped_; }

 private:
  Input& input_;
  std::uint64_t consumedAtStart_;
  std::uint64_t produced_ = 0;
  bool ended_ = false;
  bool broken_ = false;
  bool ratioStopped_ = false;
};

std::string MemberName(archive_entry* entry) {
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  return name != nullptr ? name : "";
}

void DecodeMemberData(DecodeContext& context, MemberSource& member, Format container, unsigned level) {
  if (container == Format::OfficeOpenXml || container == Format::OpenDocument) {
    PeekedSource peeked(member);
    if (LooksLikeXml(peeked.Head())) {
      DecodeOfficeXml(context, peeked);
    } else {
      DecodeAs(context, Sniff(peeked.Head()), peeked, level, false);
    }
    return;
  }
  DecodeMember(context, member, level);
}

// Why the container ended before its end: the last failure of libarchive, told apart. Only
// an opened archive has a format to ask about encryption (libarchive crashes otherwise).
void ReportFailure(DecodeContext& context, const Input& input, archive* a, bool opened) {
  if (context.Stopped()) return;
  if (input.ratioExceeded) {
    context.Report(NoticeKind::RatioLimit);
  } else if (opened && archive_read_has_encrypted_entries(a) > 0) {
    context.Report(NoticeKind::Encrypted);
  } else {
    context.Report(NoticeKind::Broken);
  }
}

// True when the container was read to its end.
bool ReadMembers(DecodeContext& context, Input& input, archive* a, Format format, unsigned level) {
  std::uint64_t members = 0;
  unsigned retries = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int result = archive_read_next_header(a, &entry);
    if (result == ARCHIVE_EOF) return true;
    if (result == ARCHIVE_RETRY && ++retries < 16) continue;
    if (result < ARCHIVE_WARN) {
      // FAILED: this entry cannot be read, the next may; FATAL (and a retry too many): no more.
      ReportFailure(context, input, a, true);
      if (result != ARCHIVE_FAILED || context.Stopped()) return false;
      continue;
    }
    retries = 0;
    if (++members > context.limits().membersPerContainer) {
      context.Report(NoticeKind::MembersLimit);
      return false;
    }
    const bool regular = archive_entry_filetype(entry) == AE_IFREG;
    if (!regular && format == Format::Compressed) continue;
    // A compressed stream's one member is the stream itself and takes no name. A member's
    // name is a text of its own: the raw bytes, where it stands glued to the member's data,
    // are not scanned when the container is read whole.
    std::optional<ChainStep> step;
    if (format != Format::Compressed) {
      const std::string name = MemberName(entry);
      step.emplace(context, name);
      WriteText(context, name);
    }
    if (!regular) continue;
    if (archive_entry_is_encrypted(entry)) {
      context.Report(NoticeKind::Encrypted);
      continue;
    }
    MemberSource member(input);
    DecodeMemberData(context, member, format, level);
    if (context.Stopped() || member.Broken()) return false;
    // Passing over the rest of a bomb in a compressed stream would decompress it all.
    if (member.RatioStopped() && archive_filter_count(a) > 1) return false;
  }
}

// After a zip's last member: its comment, and anything behind its end record, as a text. The
// end record is the last "PK\5\6" whose comment reaches no further than the file.
void WriteZipEnd(DecodeContext& context, BlockSource& source, std::string& tail) {
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) KeepTail(tail, block);
  if (context.Stopped()) return;
  constexpr std::string_view kEndRecord = "PK\5\6";
  for (std::size_t at = tail.rfind(kEndRecord); at != std::string::npos;
       at = at == 0 ? std::string::npos : tail.rfind(kEndRecord, at - 1)) {
    if (tail.size() - at < 22) continue;
    const auto byte = [&tail](std::size_t index) { return static_cast<std::size_t>(static_cast<unsigned char>(tail[index])); };
    if (at + 22 + (byte(at + 20) | byte(at + 21) << 8) > tail.size()) continue;
    if (tail.size() > at + 22) WriteText(context, std::string_view(tail).substr(at + 22));
    return;
  }
  // No end record: the zip was cut short.
  context.Report(NoticeKind::Broken);
}

}  // namespace

void DecodeArchive(DecodeContext& context, PeekedSource& source, Format format, unsigned level) {
  Input input(context);
  std::optional<std::string> held;
  ArchivePtr reader(archive_read_new());
  if (!reader || !Configure(reader.get(), format)) {
    context.Report(NoticeKind::Broken);
    return;
  }
  archive* a = reader.get();
  input.reader = a;
  archive_read_set_callback_data(a, &input);
  std::string zipTail;
  const bool zip = format != Format::Compressed && source.Head().starts_with("PK");
  if (zip) input.zipTail = &zipTail;
  if (format == Format::Archive && IsSevenZip(source.Head())) {
    held = ReadWhole(source, kHeldBytesLimit);
    if (context.Stopped()) return;
    if (!held) {
      context.Report(NoticeKind::HeldBytesLimit);
      return;
    }
    input.held = *held;
    archive_read_set_read_callback(a, ReadHeld);
    archive_read_set_seek_callback(a, SeekHeld);
    archive_read_set_skip_callback(a, SkipHeld);
  } else {
    input.source = &source;
    archive_read_set_read_callback(a, ReadStream);
  }
  if (archive_read_open1(a) != ARCHIVE_OK) {
    ReportFailure(context, input, a, false);
    return;
  }
  if (ReadMembers(context, input, a, format, level) && zip) WriteZipEnd(context, source, zipTail);
}

}  // namespace quorvex::deep
