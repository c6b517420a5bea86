// A GInputStream over a file that starts at an offset and ends after a length, so byte ranges are
// streamed without reading whole files. Window thread (WebKit reads it there or on its own threads).
#pragma once

#include <gio/gio.h>
#include <cstdint>

namespace varno::shell::gtk {

// Takes ownership of `file_stream`; nullptr when seeking fails.
GInputStream* bounded_stream_new(GFileInputStream* file_stream, std::uint64_t offset, std::uint64_t length);

}  // namespace varno::shell::gtk
