// The parts of a PDF file that a viewer reads before it can show page 1: the catalogue and the page
// tree's objects on the way to the first and to the last page. The page's PDF viewer reads a file
// by ranges and, before it hands over the document, walks to its last page one range at a time; in
// a flat page tree that is one round trip per page. Reading those ranges in one answer spares them.
//
// Nothing here is trusted for the bytes: the chunks are the file's own bytes wherever the objects
// are found; a wrong guess only makes a chunk useless.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/result.h"
#include "data/fs_bridge.h"

namespace varno {

struct byte_span {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;  // one past the last byte
};

// The chunks (of `chunk_size` bytes, counted from the file's start) that the spans touch, in
// ascending order, at most `max_chunks` of them, taken in the spans' order.
std::vector<std::uint64_t> chunks_of(const std::vector<byte_span>& spans, std::uint64_t chunk_size,
                                     std::uint64_t max_chunks);

// The answer of "plugin:pdf|page_tree_chunks": the file's size (u64), the number of chunks (u32),
// their numbers (u32 each), then their bytes one after another (chunk_size each, the file's last
// chunk shorter), all little-endian. Fails on a file that is not a readable PDF; on one that lists
// or inflates far more than a real document does, with a text that begins with
// `absurd_pdf_prefix` (pdf_xref.h). Stops soon after `cancel` turns true.
shell::result<std::vector<std::uint8_t>> read_page_tree_chunks(const std::string& path, std::uint64_t chunk_size,
                                                               const std::atomic<bool>* cancel = nullptr);

// The page's PDF viewer reads its chunks through "plugin:pdf|page_tree_chunks" (`path`, `chunkSize`,
// optional `readId`) on `lane`; the path must lie in the file commands' folders.
// "plugin:pdf|cancel_read" (`readId`) stops that read.
void register_pdf_commands(shell::command_table& table, const shell::fs_scope& scope, shell::executor lane);

}  // namespace varno
