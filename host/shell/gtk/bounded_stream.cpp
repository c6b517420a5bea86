/*
 * Wraps an open file stream in a GObject input stream that gives out no more than a set number of
 * bytes. bounded_stream_new seeks the file and stores the byte budget, each read draws the budget
 * down, and the wrapped stream is closed with the wrapper and released when the wrapper is
 * finalized.
 */
#include "bounded_stream.h"

#include <algorithm>

namespace {

struct BoundedStream {
  GInputStream parent;
  GInputStream* base;
  guint64 remaining;
};

struct BoundedStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(BoundedStream, bounded_stream, G_TYPE_INPUT_STREAM)

gssize bounded_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  auto* self = reinterpret_cast<BoundedStream*>(stream);
  if (self->remaining == 0) return 0;
  // Capping the request keeps a read inside the range: with 10 bytes remaining and a 4096-byte
  // buffer it asks for 10.
  gsize want = static_cast<gsize>(std::min<guint64>(count, self->remaining));
  gssize got = g_input_stream_read(self->base, buffer, want, cancellable, error);
  // A result of 0 (the file ended early) or -1 (an error) leaves the budget alone and goes to the
  // caller as it is.
  if (got > 0) self->remaining -= static_cast<guint64>(got);
  return got;
}

gboolean bounded_close(GInputStream* stream, GCancellable* cancellable, GError** error) {
  auto* self = reinterpret_cast<BoundedStream*>(stream);
  return g_input_stream_close(self->base, cancellable, error);
}

void bounded_finalize(GObject* object) {
  auto* self = reinterpret_cast<BoundedStream*>(object);
  g_clear_object(&self->base);
  G_OBJECT_CLASS(bounded_stream_parent_class)->finalize(object);
}

void bounded_stream_class_init(BoundedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = bounded_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = bounded_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = bounded_close;
}

void bounded_stream_init(BoundedStream* self) {
  self->base = nullptr;
  self->remaining = 0;
}

}  // namespace

namespace varno::shell::gtk {

GInputStream* bounded_stream_new(GFileInputStream* file_stream, std::uint64_t offset, std::uint64_t length) {
  // An offset of 0 needs no seek. A failed seek drops the reference here because the caller has
  // already given it up.
  if (offset > 0 &&
      !g_seekable_seek(G_SEEKABLE(file_stream), static_cast<goffset>(offset), G_SEEK_SET, nullptr, nullptr)) {
    g_object_unref(file_stream);
    return nullptr;
  }
  auto* self = reinterpret_cast<BoundedStream*>(g_object_new(bounded_stream_get_type(), nullptr));
  self->base = G_INPUT_STREAM(file_stream);
  self->remaining = length;
  return G_INPUT_STREAM(self);
}

}  // namespace varno::shell::gtk
