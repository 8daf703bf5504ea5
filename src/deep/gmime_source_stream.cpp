// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/gmime_source_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

namespace quorvex::deep {

namespace {

struct SourceStream {
  GMimeStream parent;
  BlockSource* source;
  std::string_view block;  // what is left of the source's current block
  std::uint64_t allowedUntil;
  gboolean ended;
  gboolean allowanceSpent;
};

struct SourceStreamClass {
  GMimeStreamClass parentClass;
};

GType SourceStreamType();

SourceStream* AsSource(GMimeStream* stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, SourceStreamType(), SourceStream);
}

ssize_t StreamRead(GMimeStream* stream, char* buffer, size_t length) {
  SourceStream* self = AsSource(stream);
  if (self->ended) return 0;
  const auto position = static_cast<std::uint64_t>(stream->position);
  if (position >= self->allowedUntil) {
    self->allowanceSpent = TRUE;
    self->ended = TRUE;
    return 0;
  }
  length = static_cast<size_t>(std::min<std::uint64_t>(length, self->allowedUntil - position));
  if (self->block.empty()) self->block = self->source->Next();
  if (self->block.empty()) {
    self->ended = TRUE;
    return 0;
  }
  const size_t n = std::min(length, self->block.size());
  std::memcpy(buffer, self->block.data(), n);
  self->block.remove_prefix(n);
  stream->position += static_cast<gint64>(n);
  return static_cast<ssize_t>(n);
}

ssize_t StreamWrite(GMimeStream*, const char*, size_t) {
  errno = EBADF;
  return -1;
}
int StreamFlush(GMimeStream*) { return 0; }
int StreamClose(GMimeStream*) { return 0; }
gboolean StreamEos(GMimeStream* stream) { return AsSource(stream)->ended; }
int StreamReset(GMimeStream* stream) { return stream->position == 0 ? 0 : -1; }
gint64 StreamSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
  // Only "where am I", which GMime asks to learn whether the stream can seek.
  if ((whence == GMIME_STREAM_SEEK_CUR && offset == 0) ||
      (whence == GMIME_STREAM_SEEK_SET && offset == stream->position)) {
    return stream->position;
  }
  return -1;
}
gint64 StreamTell(GMimeStream* stream) { return stream->position; }
gint64 StreamLength(GMimeStream*) { return -1; }
GMimeStream* StreamSubstream(GMimeStream*, gint64, gint64) { return nullptr; }

void ClassInit(gpointer klass, gpointer) {
  auto* streamClass = static_cast<GMimeStreamClass*>(klass);
  streamClass->read = StreamRead;
  streamClass->write = StreamWrite;
  streamClass->flush = StreamFlush;
  streamClass->close = StreamClose;
  streamClass->eos = StreamEos;
  streamClass->reset = StreamReset;
  streamClass->seek = StreamSeek;
  streamClass->tell = StreamTell;
  streamClass->length = StreamLength;
  streamClass->substream = StreamSubstream;
}

void InstanceInit(GTypeInstance* instance, gpointer) {
  auto* self = reinterpret_cast<SourceStream*>(instance);
  self->source = nullptr;
  new (&self->block) std::string_view();
  self->allowedUntil = UINT64_MAX;
  self->ended = FALSE;
  self->allowanceSpent = FALSE;
}

GType SourceStreamType() {
  static const GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(SourceStreamClass);
    info.class_init = ClassInit;
    info.instance_size = sizeof(SourceStream);
    info.instance_init = InstanceInit;
    return g_type_register_static(GMIME_TYPE_STREAM, "QuorvexSourceStream", &info, GTypeFlags{});
  }();
  return type;
}

}  // namespace

void InitGmimeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_mime_init();
    SourceStreamType();
  });
}

GMimeStream* NewSourceStream(BlockSource& source) {
  InitGmimeOnce();
  auto* self = static_cast<SourceStream*>(g_object_new(SourceStreamType(), nullptr));
  g_mime_stream_construct(&self->parent, 0, -1);
  self->source = &source;
  return &self->parent;
}

void AllowMore(GMimeStream* stream, std::uint64_t bytes) {
  SourceStream* self = AsSource(stream);
  const auto position = static_cast<std::uint64_t>(stream->position);
  self->allowedUntil = bytes > UINT64_MAX - position ? UINT64_MAX : position + bytes;
}

bool AllowanceSpent(GMimeStream* stream) { return AsSource(stream)->allowanceSpent; }

}  // namespace quorvex::deep
