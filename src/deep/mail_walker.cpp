// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/mail_walker.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deep/block_source.h"
#include "deep/gmime_source_stream.h"
#include "deep/gobject_ptr.h"
#include "deep/leaf_decoders.h"
#include "deep/mail_rejects.h"
#include "deep/member_decoder.h"

namespace quorvex::deep {

namespace {

struct GFree {
  void operator()(char* text) const { g_free(text); }
};
using GString = std::unique_ptr<char, GFree>;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && EqualsIgnoringCase(text.substr(0, lower.size()), lower);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view lower) {
  for (std::size_t i = 0; i + lower.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, lower.size()), lower)) return true;
  }
  return false;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A field as written: its name, and everything after the colon up to and with the line break
// of its last line.
struct Field {
  std::string_view name;
  std::string_view raw;
};

// The value a field shows: unfolded, without the blanks around it, its encoded words decoded.
// Plain ASCII is unfolded here; encoded words and 8-bit bytes (which GMime reads in the
// charsets it guesses) are GMime's.
std::string ValueOf(std::string_view raw) {
  if (raw.find("=?") != std::string_view::npos || HasHighByte(raw)) {
    const std::string terminated(raw);
    const GString unfolded(g_mime_utils_header_unfold(terminated.c_str()));
    const GString decoded(g_mime_utils_header_decode_text(nullptr, unfolded.get()));
    return decoded ? std::string(decoded.get()) : std::string();
  }
  std::string value;
  value.reserve(raw.size());
  for (const char c : raw) {
    if (c == '\n' || c == '\r') continue;
    if (value.empty() && IsBlank(c)) continue;
    value.push_back(c);
  }
  while (!value.empty() && IsBlank(value.back())) value.pop_back();
  return value;
}

// A header block as the walk over GMime's parse writes it: each field as decoded, then as
// written where that differs.
std::string HeaderText(const std::vector<Field>& fields) {
  std::string text;
  for (const Field& field : fields) {
    const std::string value = ValueOf(field.raw);
    text.append(field.name).append(": ").append(value).push_back('\n');
    if (field.raw != value) {
      text.append(field.name).append(":").append(field.raw);
      if (text.back() != '\n') text.push_back('\n');
    }
  }
  return text;
}

enum class Encoding { None, Base64, QuotedPrintable };

struct Entity {
  std::vector<Field> fields;
  bool multipart = false;
  // A multipart's text before its first and after its last boundary, and its parts.
  std::optional<std::string> prologue;
  std::optional<std::string> epilogue;
  std::vector<Entity> children;
  // Parts past the container's limit were read but not kept.
  bool cut = false;
  // A leaf's body as written, how it is encoded, and the name it is sent under.
  std::string_view body;
  Encoding encoding = Encoding::None;
  std::optional<std::string> fileName;
};

// The blocks of a body, decoded as GMime's basic filter decodes them.
class DecodedBlocks : public BlockSource {
 public:
  DecodedBlocks(std::string_view body, Encoding encoding) : rest_(body), encoding_(encoding) {
    if (encoding_ == Encoding::None) return;
    g_mime_encoding_init_decode(&state_, encoding_ == Encoding::Base64 ? GMIME_CONTENT_ENCODING_BASE64
                                                                        : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    buffer_ = std::make_unique_for_overwrite<char[]>(g_mime_encoding_outlen(&state_, kPiece));
  }

  std::string_view Next() override {
    if (encoding_ == Encoding::None) {
      const std::string_view block = rest_.substr(0, kWindowBytes);
      rest_.remove_prefix(block.size());
      return block;
    }
    while (!flushed_) {
      const std::string_view in = rest_.substr(0, kPiece);
      rest_.remove_prefix(in.size());
      std::size_t out = 0;
      if (rest_.empty()) {
        out = g_mime_encoding_flush(&state_, in.data(), in.size(), buffer_.get());
        flushed_ = true;
      } else {
        out = g_mime_encoding_step(&state_, in.data(), in.size(), buffer_.get());
      }
      if (out > 0) return std::string_view(buffer_.get(), out);
    }
    return {};
  }

 private:
  static constexpr std::size_t kPiece = 48 * 1024;

  std::string_view rest_;
  Encoding encoding_;
  GMimeEncoding state_{};
  std::unique_ptr<char[]> buffer_;
  bool flushed_ = false;
};

// Reads the message's structure; any shape whose reading is not plain makes it fail.
class Planner {
 public:
  // crlf: every line of the message ends with CR LF (else every one with a bare LF).
  Planner(const Limits& limits, bool crlf) : limits_(limits), crlf_(crlf) {}

  // False when the message is GMime's; else top holds the first Limits::membersPerContainer
  // objects (the body, multiparts and leaves, in the order they are walked).
  bool Message(std::string_view message, std::vector<Field>& messageFields, Entity& top) {
    std::size_t pos = 0;
    std::vector<Field> all;
    if (!Fields(message, pos, all)) return false;
    // The message keeps its own fields; those about its content belong to its body.
    for (const Field& field : all) {
      (StartsWithIgnoringCase(field.name, "content-") ? top.fields : messageFields).push_back(field);
    }
    return Body(message.substr(pos), top, {}, 0);
  }

 private:
  // The fields of a header block from pos, up to and past its empty line.
  bool Fields(std::string_view text, std::size_t& pos, std::vector<Field>& fields) const {
    for (;;) {
      const std::size_t lineEnd = text.find('\n', pos);
      if (lineEnd == std::string_view::npos) return false;
      const std::string_view line = text.substr(pos, lineEnd - pos - (crlf_ ? 1 : 0));
      const std::size_t next = lineEnd + 1;
      if (line.empty()) {
        pos = next;
        return true;
      }
      if (IsBlank(line.front())) {
        if (fields.empty()) return false;
        Field& last = fields.back();
        last.raw = std::string_view(last.raw.data(), text.data() + next - last.raw.data());
      } else {
        std::size_t nameEnd = 0;
        while (nameEnd < line.size() && IsNameChar(line[nameEnd])) ++nameEnd;
        if (nameEnd == 0 || nameEnd == line.size() || line[nameEnd] != ':') return false;
        if (fields.size() >= kWalkedFields) return false;
        fields.push_back({line.substr(0, nameEnd), text.substr(pos + nameEnd + 1, next - pos - nameEnd - 1)});
      }
      pos = next;
    }
  }

  // The one field of a name, if any; false when there are more.
  static bool OnlyField(const std::vector<Field>& fields, std::string_view lowerName, const Field*& found) {
    found = nullptr;
    for (const Field& field : fields) {
      if (!EqualsIgnoringCase(field.name, lowerName)) continue;
      if (found != nullptr) return false;
      found = &field;
    }
    return true;
  }

  // An entity's body from its content fields (already in entity.fields).
  bool Body(std::string_view body, Entity& entity, const std::vector<std::string>& outer, unsigned nesting) {
    ++parts_;
    const Field* type = nullptr;
    const Field* transfer = nullptr;
    const Field* disposition = nullptr;
    if (!OnlyField(entity.fields, "content-type", type) ||
        !OnlyField(entity.fields, "content-transfer-encoding", transfer) ||
        !OnlyField(entity.fields, "content-disposition", disposition)) {
      return false;
    }
    const std::string_view typeRaw = type != nullptr ? type->raw : std::string_view();
    if (ContainsIgnoringCase(typeRaw, "message") || ContainsIgnoringCase(typeRaw, "pkcs7") ||
        ContainsIgnoringCase(typeRaw, "encrypted") || ContainsIgnoringCase(typeRaw, "digest")) {
      return false;
    }
    Encoding encoding = Encoding::None;
    if (transfer != nullptr) {
      const std::string value = ValueOf(transfer->raw);
      if (EqualsIgnoringCase(value, "base64")) {
        encoding = Encoding::Base64;
      } else if (EqualsIgnoringCase(value, "quoted-printable")) {
        encoding = Encoding::QuotedPrintable;
      } else if (!value.empty() && !EqualsIgnoringCase(value, "7bit") && !EqualsIgnoringCase(value, "8bit") &&
                 !EqualsIgnoringCase(value, "binary")) {
        return false;
      }
    }
    GPtr<GMimeContentType> parsed;
    if (ContainsIgnoringCase(typeRaw, "multipart") || ContainsIgnoringCase(typeRaw, "name")) {
      parsed.reset(g_mime_content_type_parse(nullptr, std::string(typeRaw).c_str()));
      if (!parsed) return false;
    }
    if (parsed && g_mime_content_type_is_type(parsed.get(), "multipart", "*")) {
      if (encoding != Encoding::None || nesting >= kWalkedNesting) return false;
      const char* boundary = g_mime_content_type_get_parameter(parsed.get(), "boundary");
      if (boundary == nullptr || *boundary == '\0') return false;
      entity.multipart = true;
      return Multipart(body, entity, outer, boundary, nesting + 1);
    }
    entity.body = body;
    entity.encoding = encoding;
    if ((disposition != nullptr && ContainsIgnoringCase(disposition->raw, "name")) || parsed) {
      const char* name = nullptr;
      GPtr<GMimeContentDisposition> parsedDisposition;
      if (disposition != nullptr) {
        parsedDisposition.reset(g_mime_content_disposition_parse(nullptr, std::string(disposition->raw).c_str()));
        if (parsedDisposition) name = g_mime_content_disposition_get_parameter(parsedDisposition.get(), "filename");
      }
      if (name == nullptr && parsed) name = g_mime_content_type_get_parameter(parsed.get(), "name");
      if (name != nullptr && *name != '\0') entity.fileName.emplace(name);
    }
    return true;
  }

  enum class Line { Other, Delimiter, Close };

  // What a line is to a multipart with these boundaries (the innermost last); nullopt for an
  // outer boundary, and for a boundary with blanks after it, which the walker leaves to GMime.
  // A boundary followed by anything else is another line ("--b10" to the boundary "b1").
  static std::optional<Line> Classify(std::string_view line, const std::vector<std::string>& boundaries) {
    if (!line.starts_with("--")) return Line::Other;
    const std::string_view after = line.substr(2);
    const std::string& own = boundaries.back();
    if (after == own) return Line::Delimiter;
    if (after.size() == own.size() + 2 && after.starts_with(own) && after.ends_with("--")) return Line::Close;
    for (const std::string& boundary : boundaries) {
      if (!after.starts_with(boundary)) continue;
      std::string_view rest = after.substr(boundary.size());
      if (rest.starts_with("--")) rest.remove_prefix(2);
      if (rest.empty() || IsBlank(rest.front())) return std::nullopt;
    }
    return Line::Other;
  }

  bool Multipart(std::string_view body, Entity& entity, const std::vector<std::string>& outer, std::string boundary,
                 unsigned nesting) {
    std::vector<std::string> boundaries = outer;
    boundaries.push_back(std::move(boundary));
    std::optional<std::size_t> partStart;  // of the part being read, after its delimiter line
    bool closed = false;
    std::size_t pos = 0;
    while (pos < body.size()) {
      std::size_t lineEnd = body.find('\n', pos);
      std::size_t textEnd = lineEnd;
      if (lineEnd == std::string_view::npos) {
        lineEnd = body.size();
        textEnd = lineEnd;
      } else if (crlf_) {
        --textEnd;
      }
      const std::optional<Line> line = Classify(body.substr(pos, textEnd - pos), boundaries);
      if (!line) return false;
      if (closed) {
        if (*line != Line::Other) return false;
      } else if (*line != Line::Other) {
        if (!partStart) {
          // Nothing before the first delimiter is no prologue; an empty line is an empty one.
          if (pos > 0) entity.prologue = Unix(body.substr(0, pos - LineBreak()));
        } else {
          // The line break before a delimiter belongs to it.
          if (pos == *partStart) return false;
          if (!Child(body.substr(*partStart, pos - LineBreak() - *partStart), entity, boundaries, nesting)) {
            return false;
          }
        }
        if (*line == Line::Close) {
          closed = true;
          // A multipart inside another ends where the outer delimiter's line break begins: a
          // line break after its close is the start of an epilogue, if an empty one. The
          // message's own runs to the end of the message.
          if (nesting > 1 ? lineEnd < body.size() : lineEnd + 1 < body.size()) {
            entity.epilogue = Unix(body.substr(std::min(lineEnd + 1, body.size())));
          }
        } else {
          if (lineEnd == body.size()) return false;
          partStart = lineEnd + 1;
        }
      }
      pos = lineEnd + 1;
    }
    return closed && (!entity.children.empty() || entity.cut);
  }

  // Parts past the limit are read for their shape, which decides whether the message is the
  // walker's, and then dropped: the walk reports the limit where the first of them stood.
  bool Child(std::string_view part, Entity& parent, const std::vector<std::string>& boundaries, unsigned nesting) {
    const bool kept = parts_ < limits_.membersPerContainer;
    Entity child;
    std::size_t pos = 0;
    if (!Fields(part, pos, child.fields)) return false;
    if (!Body(part.substr(pos), child, boundaries, nesting)) return false;
    if (kept) {
      parent.children.push_back(std::move(child));
    } else {
      parent.cut = true;
    }
    return true;
  }

  std::size_t LineBreak() const noexcept { return crlf_ ? 2 : 1; }

  // A prologue or epilogue as GMime keeps it: with bare line feeds.
  std::string Unix(std::string_view text) const {
    if (!crlf_) return std::string(text);
    std::string unix;
    unix.reserve(text.size());
    for (const char c : text) {
      if (c != '\r') unix.push_back(c);
    }
    return unix;
  }

  const Limits& limits_;
  bool crlf_;
  std::uint64_t parts_ = 0;
};

// Every CR begins a CR LF and every LF ends one.
bool AllLinesEndInCrLf(std::string_view message) {
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && (i + 1 == message.size() || message[i + 1] != '\n')) return false;
    if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) return false;
  }
  return true;
}

class Emitter {
 public:
  Emitter(DecodeContext& context, unsigned level) : context_(context), level_(level) {}

  void Message(const std::vector<Field>& fields, const Entity& top) {
    WriteText(context_, HeaderText(fields));
    if (context_.limits().membersPerContainer == 0) {
      context_.Report(NoticeKind::MembersLimit);
      return;
    }
    Object(top);
  }

 private:
  void Object(const Entity& entity) {
    if (context_.Stopped() || limitReported_) return;
    const std::string headers = HeaderText(entity.fields);
    if (!headers.empty()) WriteText(context_, headers);
    if (!entity.multipart) {
      Part(entity);
      return;
    }
    if (entity.prologue) WriteText(context_, *entity.prologue);
    for (const Entity& child : entity.children) Object(child);
    if (entity.cut && !limitReported_ && !context_.Stopped()) {
      context_.Report(NoticeKind::MembersLimit);
      limitReported_ = true;
    }
    if (entity.epilogue) WriteText(context_, *entity.epilogue);
  }

  void Part(const Entity& entity) {
    std::optional<ChainStep> step;
    if (entity.fileName) step.emplace(context_, *entity.fileName);
    DecodedBlocks blocks(entity.body, entity.encoding);
    DecodeMember(context_, blocks, level_);
    if (context_.Stopped()) return;
    if (entity.encoding == Encoding::Base64) {
      // What the decoding passed over, as it stands.
      MemoryBlocks raw(entity.body);
      ScanWhatBase64Skips(context_, raw);
    }
  }

  DecodeContext& context_;
  unsigned level_;
  bool limitReported_ = false;
};

}  // namespace

bool WalkHeldMessage(DecodeContext& context, std::string_view message, unsigned level) {
  if (std::memchr(message.data(), '\0', message.size()) != nullptr) return false;
  const bool crlf = std::memchr(message.data(), '\r', message.size()) != nullptr;
  if (crlf && !AllLinesEndInCrLf(message)) return false;
  InitGmimeOnce();
  std::vector<Field> fields;
  Entity top;
  Planner planner(context.limits(), crlf);
  if (!planner.Message(message, fields, top)) return false;
  Emitter(context, level).Message(fields, top);
  return true;
}

}  // namespace quorvex::deep
