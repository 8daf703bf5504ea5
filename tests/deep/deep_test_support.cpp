// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep_test_support.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "extraction/filter_settings.h"
#include "extraction/scanner.h"
#include "reference_scanner.h"

namespace quorvex::deep::testing {

namespace {

class Collect : public AddressSink {
 public:
  explicit Collect(std::vector<std::string>& into) : into_(into) {}
  bool Take(std::string_view address) override {
    if (std::find(into_.begin(), into_.end(), address) == into_.end()) into_.emplace_back(address);
    return true;
  }

 private:
  std::vector<std::string>& into_;
};

const char* KindName(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::DecodedBytesLimit: return "DecodedBytesLimit";
    case NoticeKind::DepthLimit: return "DepthLimit";
    case NoticeKind::MembersLimit: return "MembersLimit";
    case NoticeKind::RatioLimit: return "RatioLimit";
    case NoticeKind::Encrypted: return "Encrypted";
    case NoticeKind::Broken: return "Broken";
    case NoticeKind::HeldBytesLimit: return "HeldBytesLimit";
    case NoticeKind::DecodersMissing: return "DecodersMissing";
    case NoticeKind::HeldBytesPart: return "HeldBytesPart";
    case NoticeKind::NestingLimit: return "NestingLimit";
    case NoticeKind::TimeLimit: return "TimeLimit";
    case NoticeKind::MemoryLimit: return "MemoryLimit";
    case NoticeKind::DecoderCrashed: return "DecoderCrashed";
  }
  return "?";
}

std::string JoinChain(const Chain& chain) {
  std::string out = "{";
  for (const std::string& name : chain) out += (out.size() > 1 ? ", " : "") + quorvex::testing::EscapeBytes(name);
  return out + "}";
}

la_ssize_t AppendWritten(archive*, void* data, const void* buffer, std::size_t size) {
  static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
  return static_cast<la_ssize_t>(size);
}

void Check(archive* a, int result, const char* what) {
  if (result < ARCHIVE_WARN) throw std::runtime_error(std::string(what) + ": " + archive_error_string(a));
}

}  // namespace

void RecordingSink::BeginText(std::span<const std::string> chain) {
  EXPECT_FALSE(open_) << "a text began inside another";
  open_ = true;
  texts.push_back({Chain(chain.begin(), chain.end()), {}});
}

bool RecordingSink::Text(std::string_view window) {
  EXPECT_TRUE(open_) << "text outside BeginText/EndText";
  bytes += window.size();
  if (keepText && !texts.empty()) texts.back().text.append(window);
  return bytes < stopAfterBytes_;
}

void RecordingSink::EndText() {
  EXPECT_TRUE(open_) << "EndText without BeginText";
  open_ = false;
}

void RecordingSink::Report(const Notice& notice) {
  EXPECT_FALSE(open_) << "a notice inside a text";
  notices.push_back(notice);
}

std::vector<std::string> RecordingSink::Addresses() const {
  std::vector<std::string> found;
  Collect collect(found);
  for (const RecordedText& text : texts) ScanText(text.text, collect);
  return found;
}

std::vector<std::string> RecordingSink::AddressesAt(const Chain& chain) const {
  std::vector<std::string> found;
  Collect collect(found);
  for (const RecordedText& text : texts) {
    if (text.chain == chain) ScanText(text.text, collect);
  }
  return found;
}

bool RecordingSink::HasNotice(NoticeKind kind, const Chain& chain) const {
  return std::any_of(notices.begin(), notices.end(),
                     [&](const Notice& notice) { return notice.kind == kind && notice.chain == chain; });
}

bool RecordingSink::HasNotice(NoticeKind kind) const {
  return std::any_of(notices.begin(), notices.end(), [&](const Notice& notice) { return notice.kind == kind; });
}

std::string RecordingSink::Describe() const {
  std::string out;
  for (const RecordedText& text : texts) {
    out += "text " + JoinChain(text.chain) + ": " +
           quorvex::testing::EscapeBytes(text.text.substr(0, 400)) + (text.text.size() > 400 ? "..." : "") + "\n";
  }
  for (const Notice& notice : notices) out += std::string("notice ") + KindName(notice.kind) + " " + JoinChain(notice.chain) + "\n";
  return out;
}

std::ptrdiff_t MemorySource::Read(char* into, std::size_t room, int& errorNumber) {
  if (given_ >= failAfter_) {
    errorNumber = failErrno_;
    return -1;
  }
  const std::size_t n = std::min({room, piece_, bytes_.size() - given_, failAfter_ - given_});
  std::memcpy(into, bytes_.data() + given_, n);
  given_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

std::string MakeArchive(const ArchiveRecipe& recipe, const std::vector<Member>& members) {
  std::string out;
  archive* a = archive_write_new();
  try {
    Check(a, archive_write_set_format(a, recipe.format), "format");
    if (recipe.filter != 0) Check(a, archive_write_add_filter(a, recipe.filter), "filter");
    if (!recipe.options.empty()) Check(a, archive_write_set_options(a, recipe.options.c_str()), "options");
    if (!recipe.passphrase.empty()) Check(a, archive_write_set_passphrase(a, recipe.passphrase.c_str()), "passphrase");
    Check(a, archive_write_set_bytes_in_last_block(a, 1), "block");
    Check(a, archive_write_open(a, &out, nullptr, AppendWritten, nullptr), "open");
    for (const Member& member : members) {
      if (recipe.format == ARCHIVE_FORMAT_ZIP && recipe.options.empty()) {
        Check(a, member.stored ? archive_write_zip_set_compression_store(a) : archive_write_zip_set_compression_deflate(a),
              "compression");
      }
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, member.name.c_str());
      archive_entry_set_size(entry, static_cast<la_int64_t>(member.data.size()));
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_mtime(entry, 1700000000, 0);
      const int header = archive_write_header(a, entry);
      archive_entry_free(entry);
      Check(a, header, "header");
      if (!member.data.empty() &&
          archive_write_data(a, member.data.data(), member.data.size()) != static_cast<la_ssize_t>(member.data.size())) {
        throw std::runtime_error(std::string("data: ") + archive_error_string(a));
      }
    }
    Check(a, archive_write_close(a), "close");
  } catch (...) {
    archive_write_free(a);
    throw;
  }
  archive_write_free(a);
  return out;
}

std::string MakeZip(const std::vector<Member>& members) { return MakeArchive({ARCHIVE_FORMAT_ZIP, 0, "", ""}, members); }

std::string Compress(int filter, std::string_view bytes) {
  return MakeArchive({ARCHIVE_FORMAT_RAW, filter, "", ""}, {{"data", std::string(bytes)}});
}

std::string MakeDocx(std::string_view documentXml) {
  return MakeZip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="officeDocument" Target="word/document.xml"/></Relationships>)"},
      {"word/document.xml",
       std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
           std::string(documentXml) + "</w:body></w:document>"},
  });
}

std::string MakeOpenDocument(std::string_view mediaType, std::string_view contentXml) {
  // The media type first and stored, as the packages' rules ask.
  return MakeZip({
      {"mimetype", std::string(mediaType), true},
      {"META-INF/manifest.xml", R"(<?xml version="1.0"?><manifest:manifest/>)"},
      {"content.xml",
       std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
                   R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                   R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>)") +
           std::string(contentXml) + "</office:body></office:document-content>"},
  });
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    if (++line == 19) {
      out += "\n";
      line = 0;
    }
  }
  return out + "\n";
}

RecordingSink DecodeBytes(std::string_view bytes, const Limits& limits) {
  return DecodeBytesAs(Sniff(bytes.substr(0, kSniffBytes)), bytes, limits);
}

RecordingSink DecodeBytesAs(Format format, std::string_view bytes, const Limits& limits) {
  RecordingSink sink;
  MemorySource source(bytes);
  EXPECT_EQ(Decode(format, source, sink, limits), 0);
  return sink;
}

std::string AssemblePdf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.5\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  return pdf + "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

bool SourceHost::Take(const IntakeEvent& event) {
  if (const auto* notice = std::get_if<NoticeEvent>(&event)) notices.emplace_back(notice->text);
  const auto* batch = std::get_if<FoundEvent>(&event);
  if (batch == nullptr) return true;
  for (std::size_t i = 0; i < batch->addresses.Size(); ++i) {
    found.push_back(std::string(batch->addresses.At(i)) + " | " + std::string(batch->path) + " | " +
                    std::string(batch->addresses.MemberName(batch->addresses.MemberOf(i))));
  }
  return true;
}

bool SourceHost::Holds(const std::string& line) const {
  return std::find(found.begin(), found.end(), line) != found.end();
}

std::size_t SourceHost::NoticesAbout(const std::string& path, const std::string& words) const {
  return static_cast<std::size_t>(std::count_if(notices.begin(), notices.end(), [&](const std::string& notice) {
    return notice.find("'" + path + "'") != std::string::npos && notice.find(words) != std::string::npos;
  }));
}

}  // namespace quorvex::deep::testing
