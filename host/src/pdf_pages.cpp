#include "pdf_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "bridge/task_pool.h"

namespace varno {

using shell::arg_type;
using shell::call_context;
using shell::json;
using shell::result;

namespace {

// A page dictionary is a few hundred bytes; an object stream holding many of them may be larger,
// and what lies past this is read as usual.
constexpr std::uint64_t max_span = 256 * 1024;
// Bounds the host's work on a file with a deep or looping page tree; the rest is read as usual.
constexpr std::size_t max_tree_objects = 200'000;
// What one answer may carry.
constexpr std::uint64_t max_answer_bytes = 16 * 1024 * 1024;
constexpr std::uint64_t min_chunk = 1024;
constexpr std::uint64_t max_chunk = 1024 * 1024;

// Where each object starts, from the cross-reference table qpdf read, and the file's object
// offsets in order: an object ends where the next one in the file begins.
class object_places {
 public:
  object_places(QPDF& pdf, std::uint64_t file_size) : m_file_size(file_size) {
    for (const auto& [og, entry] : pdf.getXRefTable()) {
      if (entry.getType() == 1 && entry.getOffset() >= 0)
        m_offsets[og.getObj()] = static_cast<std::uint64_t>(entry.getOffset());
      else if (entry.getType() == 2) m_in_stream[og.getObj()] = entry.getObjStreamNumber();
    }
    for (const auto& [obj, offset] : m_offsets) m_sorted.push_back(offset);
    std::sort(m_sorted.begin(), m_sorted.end());
  }

  // The bytes of the object, or of the object stream it is kept in; none when the table has no place.
  std::optional<byte_span> span_of(QPDFObjGen og) const {
    int obj = og.getObj();
    if (auto in = m_in_stream.find(obj); in != m_in_stream.end()) obj = in->second;
    auto at = m_offsets.find(obj);
    if (at == m_offsets.end() || at->second >= m_file_size) return std::nullopt;
    std::uint64_t begin = at->second;
    auto next = std::upper_bound(m_sorted.begin(), m_sorted.end(), begin);
    std::uint64_t end = next == m_sorted.end() ? m_file_size : *next;
    return byte_span{begin, std::min({end, begin + max_span, m_file_size})};
  }

 private:
  std::uint64_t m_file_size;
  std::map<int, std::uint64_t> m_offsets;
  std::map<int, int> m_in_stream;
  std::vector<std::uint64_t> m_sorted;
};

// Reads what a viewer reads on its way from the tree's root to page `target` (from 0): at each node
// on the way, its kids up to the one that holds the page (a kid is read to learn whether it is a
// page, or how many pages lie under it). A loop, or a node that cannot be read, ends the walk.
void walk_to(QPDFObjectHandle node, long long target, const std::function<void(QPDFObjectHandle&)>& read) {
  std::set<QPDFObjGen> seen;
  long long index = 0;
  try {
    while (seen.size() < max_tree_objects) {
      if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;
      QPDFObjectHandle kids = node.getKey("/Kids");
      read(kids);
      if (!kids.isArray()) return;
      std::optional<QPDFObjectHandle> next;
      for (auto kid : kids.aitems()) {
        read(kid);
        if (!kid.isDictionary()) return;
        if (kid.getKey("/Type").isNameAndEquals("/Page") || !kid.hasKey("/Kids")) {
          if (index++ == target) return;
          continue;
        }
        QPDFObjectHandle count = kid.getKey("/Count");
        if (count.isInteger() && count.getIntValue() >= 0 && index + count.getIntValue() <= target) {
          index += count.getIntValue();
          continue;
        }
        next = kid;
        break;
      }
      if (!next) return;
      node = *next;
    }
  } catch (const std::exception&) {
    // What could not be read is left to the viewer, which reports it.
  }
}

// Where the catalogue and the page tree's objects that a viewer reads on its way to the first and
// the last page lie (of an object kept in an object stream: that stream), in the order it reads
// them. Fails on a file that is not a readable PDF; a damaged one is not repaired.
result<std::vector<byte_span>> pdf_page_tree_spans(const std::string& path, std::uint64_t file_size) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A damaged file would be scanned whole to rebuild its table; the viewer does its own repair.
    pdf.setAttemptRecovery(false);
    pdf.processFile(path.c_str());
    object_places places(pdf, file_size);

    std::vector<byte_span> spans;
    std::set<std::uint64_t> taken;
    auto add = [&](QPDFObjGen og) {
      auto span = places.span_of(og);
      if (span && taken.insert(span->begin).second) spans.push_back(*span);
    };
    QPDFObjectHandle root = pdf.getRoot();
    add(root.getObjGen());

    // A viewer finds the first page and then the last one before it shows the document.
    auto read = [&](QPDFObjectHandle& object) {
      if (object.isIndirect()) add(object.getObjGen());
    };
    QPDFObjectHandle pages = root.getKey("/Pages");
    read(pages);
    QPDFObjectHandle count = pages.getKey("/Count");
    walk_to(pages, 0, read);
    if (count.isInteger() && count.getIntValue() > 1) walk_to(pages, count.getIntValue() - 1, read);
    return spans;
  } catch (const std::exception& e) {
    return shell::fail("cannot read the pages of " + path + ": " + e.what());
  }
}

}  // namespace

std::vector<std::uint64_t> chunks_of(const std::vector<byte_span>& spans, std::uint64_t chunk_size,
                                     std::uint64_t max_chunks) {
  std::set<std::uint64_t> chunks;
  for (const auto& span : spans) {
    if (span.end <= span.begin) continue;
    for (auto c = span.begin / chunk_size; c <= (span.end - 1) / chunk_size; ++c) {
      if (chunks.size() >= max_chunks) return {chunks.begin(), chunks.end()};
      chunks.insert(c);
    }
  }
  return {chunks.begin(), chunks.end()};
}

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

result<std::vector<std::uint8_t>> read_page_tree_chunks(const std::string& path, std::uint64_t chunk_size) {
  if (chunk_size < min_chunk || chunk_size > max_chunk)
    return shell::fail("chunk size " + std::to_string(chunk_size) + " is outside 1024 to 1048576 bytes");
  std::error_code ec;
  auto file_size = std::filesystem::file_size(path, ec);
  if (ec) return shell::fail("cannot read " + path + ": " + ec.message());
  auto spans = pdf_page_tree_spans(path, file_size);
  if (!spans) return shell::fail(spans.error_text());

  auto chunks = chunks_of(spans.value(), chunk_size, max_answer_bytes / chunk_size);
  // Chunk numbers travel as u32.
  while (!chunks.empty() && chunks.back() > std::numeric_limits<std::uint32_t>::max()) chunks.pop_back();

  std::vector<std::uint8_t> out;
  out.reserve(12 + 4 * chunks.size() + chunks.size() * chunk_size);
  put_le(out, file_size, 8);
  put_le(out, chunks.size(), 4);
  for (auto c : chunks) put_le(out, c, 4);
  std::ifstream in(path, std::ios::binary);
  if (!in) return shell::fail("cannot open " + path);
  for (auto c : chunks) {
    std::uint64_t begin = c * chunk_size;
    std::uint64_t length = std::min(chunk_size, file_size - begin);
    std::size_t at = out.size();
    out.resize(at + length);
    in.seekg(static_cast<std::streamoff>(begin));
    in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(length));
    if (in.gcount() != static_cast<std::streamsize>(length)) return shell::fail("cannot read " + path);
  }
  return out;
}

void register_pdf_commands(shell::command_table& table, shell::fs_scope scope) {
  table.add_async("plugin:pdf|page_tree_chunks", {{"path", arg_type::text}, {"chunkSize", arg_type::unsigned_number}},
                  [scope](const call_context&, json args, shell::reply_fn reply) {
                    shell::task_pool::shared().submit([scope, args = std::move(args), reply = std::move(reply)] {
                      try {
                        const auto& path = args["path"].get_ref<const std::string&>();
                        auto inside = scope.check(path);
                        if (!inside) return reply(shell::fail(inside.error_text()));
                        auto bytes =
                            read_page_tree_chunks(inside.value().string(), args["chunkSize"].get<std::uint64_t>());
                        if (!bytes) return reply(shell::fail(bytes.error_text()));
                        reply(json::binary(std::move(bytes).value()));
                      } catch (const std::exception& e) {
                        reply(shell::fail(std::string("plugin:pdf|page_tree_chunks failed: ") + e.what()));
                      }
                    });
                  });
}

}  // namespace varno
