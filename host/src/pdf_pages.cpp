#include "pdf_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "bridge/task_pool.h"
#include "pdf_xref.h"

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
// Past this many objects the read-ahead is not worth the library's table (a few hundred bytes an
// object); the viewer reads such a file as usual.
constexpr std::uint64_t max_read_ahead_entries = 250'000;
// What the object streams met on one walk may inflate to, together.
constexpr std::uint64_t max_walk_inflated = 48 << 20;
// What one answer may carry.
constexpr std::uint64_t max_answer_bytes = 16 * 1024 * 1024;
constexpr std::uint64_t min_chunk = 1024;
constexpr std::uint64_t max_chunk = 1024 * 1024;

// Where each object starts, from the file's own cross-reference sections: an object ends where
// the next one in the file begins.
class object_places {
 public:
  object_places(xref_places places, std::uint64_t file_size) : m_places(std::move(places)), m_file_size(file_size) {}

  // The bytes of the object, or of the object stream it is kept in; none when the table has no place.
  std::optional<byte_span> span_of(QPDFObjGen og) const {
    int obj = og.getObj();
    if (auto in = m_places.stream_of(obj)) obj = *in;
    auto at = m_places.offset_of(obj);
    if (!at || *at >= m_file_size) return std::nullopt;
    std::uint64_t begin = *at;
    const auto& sorted = m_places.offsets;
    auto next = std::upper_bound(sorted.begin(), sorted.end(), begin);
    std::uint64_t end = next == sorted.end() ? m_file_size : *next;
    return byte_span{begin, std::min({end, begin + max_span, m_file_size})};
  }

  const xref_places& places() const { return m_places; }

 private:
  xref_places m_places;
  std::uint64_t m_file_size;
};

struct read_cancelled : std::exception {
  const char* what() const noexcept override { return "the read was cancelled"; }
};
// The walk has inflated as much as one read may; what lies past it is read as usual.
struct walk_budget_spent : std::exception {
  const char* what() const noexcept override { return "the walk's budget is spent"; }
};

void check(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw read_cancelled{};
}

// Reads what a viewer reads on its way from the tree's root to page `target` (from 0): at each node
// on the way, its kids up to the one that holds the page (a kid is read to learn whether it is a
// page, or how many pages lie under it). A loop, or a node that cannot be read, ends the walk.
// A cancel, or a document found absurd on the way, ends the whole read.
void walk_to(QPDFObjectHandle node, long long target, const std::function<void(QPDFObjectHandle&)>& read,
             const std::atomic<bool>* cancel) {
  std::set<QPDFObjGen> seen;
  long long index = 0;
  try {
    while (seen.size() < max_tree_objects) {
      check(cancel);
      if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;
      QPDFObjectHandle kids = node.getKey("/Kids");
      read(kids);
      if (!kids.isArray()) return;
      std::optional<QPDFObjectHandle> next;
      for (auto kid : kids.aitems()) {
        check(cancel);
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
  } catch (const read_cancelled&) {
    throw;
  } catch (const absurd_pdf&) {
    throw;
  } catch (const std::exception&) {
    // What could not be read is left to the viewer, which reports it.
  }
}

// Where the catalogue and the page tree's objects that a viewer reads on its way to the first and
// the last page lie (of an object kept in an object stream: that stream), in the order it reads
// them. Fails on a file that is not a readable PDF; a damaged one is not repaired.
//
// The library is handed the file only after its sections were read and bounded here, and an
// object is read only after the object stream it is kept in was measured.
result<std::vector<byte_span>> pdf_page_tree_spans(const std::string& path, std::uint64_t file_size,
                                                   const std::atomic<bool>* cancel) {
  try {
    check(cancel);
    object_places places(read_xref_places(path, file_size), file_size);
    if (places.places().listed > max_read_ahead_entries)
      return shell::fail("cannot read the pages of " + path + ": it lists " + std::to_string(places.places().listed) +
                         " objects, too many to read ahead");
    check(cancel);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A damaged file would be scanned whole to rebuild its table; the viewer does its own repair.
    pdf.setAttemptRecovery(false);
    pdf.processFile(path.c_str());
    check(cancel);

    std::set<int> measured;
    std::uint64_t inflated = 0;
    auto measure = [&](QPDFObjGen og) {
      auto stream = places.places().stream_of(og.getObj());
      if (!stream || !measured.insert(*stream).second) return;
      inflated += object_stream_size(path, file_size, places.places(), *stream);
      if (inflated > max_walk_inflated) throw walk_budget_spent{};
    };
    std::vector<byte_span> spans;
    std::set<std::uint64_t> taken;
    auto add = [&](QPDFObjGen og) {
      auto span = places.span_of(og);
      if (span && taken.insert(span->begin).second) spans.push_back(*span);
    };
    QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
    if (!root.isIndirect()) return shell::fail("cannot read the pages of " + path + ": no catalogue");
    measure(root.getObjGen());
    add(root.getObjGen());

    // A viewer finds the first page and then the last one before it shows the document.
    auto read = [&](QPDFObjectHandle& object) {
      if (!object.isIndirect()) return;
      measure(object.getObjGen());
      add(object.getObjGen());
    };
    QPDFObjectHandle pages = root.getKey("/Pages");
    read(pages);
    QPDFObjectHandle count = pages.getKey("/Count");
    walk_to(pages, 0, read, cancel);
    if (count.isInteger() && count.getIntValue() > 1) walk_to(pages, count.getIntValue() - 1, read, cancel);
    return spans;
  } catch (const absurd_pdf& e) {
    return shell::fail(std::string(e.what()) + " (" + path + ")");
  } catch (const read_cancelled& e) {
    return shell::fail(e.what());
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

result<std::vector<std::uint8_t>> read_page_tree_chunks(const std::string& path, std::uint64_t chunk_size,
                                                        const std::atomic<bool>* cancel) {
  if (chunk_size < min_chunk || chunk_size > max_chunk)
    return shell::fail("chunk size " + std::to_string(chunk_size) + " is outside 1024 to 1048576 bytes");
  std::error_code ec;
  auto file_size = std::filesystem::file_size(path, ec);
  if (ec) return shell::fail("cannot read " + path + ": " + ec.message());
  auto spans = pdf_page_tree_spans(path, file_size, cancel);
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

namespace {

// The reads under way, by the id the page gave them, so that a closed viewer can stop its read.
class running_reads {
 public:
  std::shared_ptr<std::atomic<bool>> open(const std::string& id) {
    auto token = std::make_shared<std::atomic<bool>>(false);
    if (id.empty()) return token;
    std::lock_guard lock(m_mutex);
    // A cancel that came before its read did (the read was still in the command queue, or waiting for
    // its lane) stands.
    if (m_cancelled_early.erase(id)) token->store(true);
    m_reads[id] = token;
    return token;
  }

  void close(const std::string& id, const std::shared_ptr<std::atomic<bool>>& token) {
    if (id.empty()) return;
    std::lock_guard lock(m_mutex);
    if (auto at = m_reads.find(id); at != m_reads.end() && at->second == token) m_reads.erase(at);
  }

  void cancel(const std::string& id) {
    std::lock_guard lock(m_mutex);
    if (auto at = m_reads.find(id); at != m_reads.end()) return at->second->store(true);
    // Bounded: a page that cancels reads it never started cannot grow this without end.
    if (m_cancelled_early.size() >= 256) m_cancelled_early.clear();
    m_cancelled_early.insert(id);
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> m_reads;
  std::set<std::string> m_cancelled_early;
};

}  // namespace

void register_pdf_commands(shell::command_table& table, const shell::fs_scope& scope, shell::executor lane) {
  auto reads = std::make_shared<running_reads>();
  table.add_off_window("plugin:pdf|page_tree_chunks",
                       {shell::path_arg("path", {.scope = scope.checker()}),
                        {"chunkSize", arg_type::unsigned_number},
                        {"readId", arg_type::text, true}},
                       std::move(lane), [reads](const call_context& ctx, const json& args) -> result<json> {
                         std::string id = args.contains("readId") ? args["readId"].get<std::string>() : "";
                         // A cancel that came while the read waited for the lane stands (running_reads::open).
                         auto token = reads->open(id);
                         struct closing {
                           running_reads& reads;
                           const std::string& id;
                           const std::shared_ptr<std::atomic<bool>>& token;
                           ~closing() { reads.close(id, token); }
                         } closed_at_the_end{*reads, id, token};
                         auto bytes = read_page_tree_chunks(ctx.path("path").string(),
                                                            args["chunkSize"].get<std::uint64_t>(), token.get());
                         if (!bytes) return shell::fail(bytes.error_text());
                         return json::binary(std::move(bytes).value());
                       });
  table.add_sync("plugin:pdf|cancel_read", {{"readId", arg_type::text}},
                 [reads](const call_context&, const json& args) -> result<json> {
                   reads->cancel(args["readId"].get<std::string>());
                   return json(nullptr);
                 });
}

}  // namespace varno
