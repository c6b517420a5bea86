// The PDF page-tree read: PDFs written here with a known layout (flat and nested page trees, kids
// kept in an object of their own, a loop, object streams written by qpdf), and the answer checked
// chunk by chunk against the file's own bytes.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "data/fs_bridge.h"
#include "pdf_xref.h"

#include "pdf_pages.h"
#include "test_support.h"

namespace varno::test {
namespace {

// Bytes per chunk in most tests. Offset 40,000, for example, lies in chunk 2, which covers 32,768
// to 49,151.
constexpr std::uint64_t chunk = 16384;

// A PDF with a classic cross-reference table. Pages are leaves of a tree of the given fan-out
// (0: one flat node), each page with a content stream and a picture of `picture_bytes`.
struct pdf_layout {
  std::string bytes;
  std::map<int, std::uint64_t> offsets;  // object number → where "N 0 obj" begins
  // The catalogue and root are object numbers; pages is how many leaves the tree has.
  int catalog = 0, root = 0, pages = 0;
  std::map<int, std::vector<int>> kids_of;  // node → its kids
  std::map<int, int> kids_array;            // node → the object holding its kids, when they are kept apart
  std::map<int, int> count;                 // node or page → the pages under it
};

pdf_layout make_pdf(int pages, std::size_t picture_bytes, int fan_out = 0, bool indirect_kids = false,
                    bool loop = false) {
  pdf_layout pdf;
  std::map<int, std::string> objects;
  // Numbers are handed out in a fixed order: the catalogue is 1, then three for each page, then
  // the tree nodes, then any separate kids arrays. Two pages in a flat tree give pages 2 and 5 and
  // root 8. At least one page is needed.
  int next = 1;
  const int catalog = next++;
  std::vector<int> page_numbers;
  for (int i = 0; i < pages; ++i) page_numbers.push_back(next), next += 3;  // page, contents, picture

  // The tree bottom up: groups of `fan_out` under a node, until one root node remains.
  std::vector<int> level = page_numbers;
  std::map<int, int> parent;
  auto& kids_of = pdf.kids_of;
  // The body runs at least once, so even a single page gets a node above it. A fan-out of 0 takes
  // the whole level as one group. With 256 pages and a fan-out of 4 the levels have 64, 16, 4 and
  // 1 nodes; the fan-out has to be at least 2 for the levels to shrink.
  do {
    std::vector<int> above;
    std::size_t group = fan_out > 0 ? static_cast<std::size_t>(fan_out) : level.size();
    for (std::size_t i = 0; i < level.size(); i += group) {
      int node = next++;
      for (std::size_t k = i; k < std::min(level.size(), i + group); ++k) {
        kids_of[node].push_back(level[k]);
        parent[level[k]] = node;
      }
      above.push_back(node);
    }
    level = above;
  } while (level.size() > 1);
  const int root = level.front();

  auto& count = pdf.count;
  for (int p : page_numbers) count[p] = 1;
  // The map goes through the nodes in ascending order, so the count of every kid is complete
  // before its parent adds it.
  for (auto& [node, kids] : kids_of)  // nodes were numbered bottom up
    for (int k : kids) count[node] += count[k];

  objects[catalog] = "<< /Type /Catalog /Pages " + std::to_string(root) + " 0 R >>";
  pdf.catalog = catalog;
  pdf.root = root;
  pdf.pages = pages;
  for (auto& [node, kids] : kids_of) {
    std::string list;
    for (int k : kids) list += std::to_string(k) + " 0 R ";
    // The extra kid goes only into the written array. kids_of and /Count keep describing the real
    // pages, so the expected walk stays finite.
    if (loop && node == root) list += std::to_string(root) + " 0 R ";
    std::string kids_value = "[" + list + "]";
    // The array gets a number after all the nodes, and the node then holds only a reference to it.
    // A reader has to fetch one more object before it sees the kids, which is why the number is
    // remembered for walk_to.
    if (indirect_kids) {
      int array = next++;
      objects[array] = kids_value;
      kids_value = std::to_string(array) + " 0 R";
      pdf.kids_array[node] = array;
    }
    // The root has no parent and must be written without the entry.
    std::string parent_entry = parent.count(node) ? " /Parent " + std::to_string(parent[node]) + " 0 R" : "";
    objects[node] =
        "<< /Type /Pages /Kids " + kids_value + " /Count " + std::to_string(count[node]) + parent_entry + " >>";
  }
  const std::string draw = "q 100 0 0 100 0 0 cm /Im Do Q";
  for (int p : page_numbers) {
    objects[p] = "<< /Type /Page /Parent " + std::to_string(parent[p]) + " 0 R /MediaBox [0 0 595 842] /Contents " +
                 std::to_string(p + 1) + " 0 R /Resources << /XObject << /Im " + std::to_string(p + 2) +
                 " 0 R >> >> >>";
    objects[p + 1] = "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream";
    // One row of 8-bit grey pixels takes one byte per pixel, so the width equals the stream length
    // without any filter. The picture follows its page in the file and so sets how far apart two
    // page objects lie: with 30,000 bytes they never share a chunk.
    objects[p + 2] = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(picture_bytes) +
                     " /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " + std::to_string(picture_bytes) +
                     " >>\nstream\n" + std::string(picture_bytes, '\x7f') + "\nendstream";
  }

  pdf.bytes = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  // The map writes the objects in ascending order, and each offset is taken just before its object
  // is added, so it points at the object number.
  for (auto& [n, body] : objects) {
    pdf.offsets[n] = pdf.bytes.size();
    pdf.bytes += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  }
  const auto xref = pdf.bytes.size();
  pdf.bytes += "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
  for (int n = 1; n < next; ++n) {
    char line[32];
    // A table row must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter,
    // a space and the line break. Readers find row n by multiplying, so one byte more or less
    // would shift all later rows.
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(pdf.offsets[n]));
    pdf.bytes += line;
  }
  // /Size is the highest object number plus one, which is what next holds by now.
  pdf.bytes += "trailer\n<< /Size " + std::to_string(next) + " /Root " + std::to_string(catalog) +
               " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

struct answer {
  std::uint64_t file_size = 0;
  std::vector<std::uint64_t> chunks;
  std::map<std::uint64_t, std::string> bytes;
};

// Reads n bytes, at most 8, with the lowest first: 00 40 gives 0x4000, or 16384. Access through
// at() throws when the answer is too short, so a cut answer fails the test instead of reading past
// its end.
std::uint64_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint64_t(b.at(at + i)) << (8 * i);
  return v;
}

// Decodes the answer and checks its form: every chunk whole (the file's last one shorter), nothing after.
answer decode(const std::vector<std::uint8_t>& b, std::uint64_t chunk_size) {
  answer a;
  // The answer starts with the file size in 8 bytes and the number of chunks in 4. The chunk
  // numbers follow, 4 bytes each, and then the chunks' bytes in the same order with nothing
  // between them.
  a.file_size = le(b, 0, 8);
  auto count = le(b, 8, 4);
  std::size_t at = 12;
  for (std::uint64_t i = 0; i < count; ++i, at += 4) a.chunks.push_back(le(b, at, 4));
  for (auto c : a.chunks) {
    // Only the last chunk of the file may be shorter. For 40,000 bytes and chunks of 16,384, chunk
    // 2 has 40,000 - 32,768 = 7,232 bytes.
    auto length = std::min(chunk_size, a.file_size - c * chunk_size);
    a.bytes[c] = std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
    at += length;
  }
  EXPECT_EQ(at, b.size()) << "bytes after the last chunk";
  EXPECT_TRUE(std::is_sorted(a.chunks.begin(), a.chunks.end()));
  // A set drops repeats, so equal sizes mean that no chunk was sent twice.
  EXPECT_EQ(std::set<std::uint64_t>(a.chunks.begin(), a.chunks.end()).size(), a.chunks.size());
  return a;
}

// The answer's chunks are the file's own bytes, and hold the start of every object of `wanted`.
void expect_answer_covers(const answer& a, const std::string& file, const std::vector<std::uint64_t>& wanted,
                          std::uint64_t chunk_size = chunk) {
  EXPECT_EQ(a.file_size, file.size());
  // substr stops at the end of the file, so a short last chunk is compared at its true length.
  for (auto& [c, bytes] : a.bytes)
    EXPECT_EQ(bytes, file.substr(c * chunk_size, chunk_size)) << "chunk " << c << " differs from the file";
  std::set<std::uint64_t> have(a.chunks.begin(), a.chunks.end());
  for (auto offset : wanted) EXPECT_TRUE(have.count(offset / chunk_size)) << "no chunk holds offset " << offset;
}

// What a viewer reads to find page `target`: at each node on the way down, its kids (and the object
// holding them) up to the one that holds the page.
std::vector<int> walk_to(const pdf_layout& pdf, int target) {
  // The result lists object numbers in reading order. index is the number of pages already passed,
  // so it is also the number of the next page, counted from 0.
  std::vector<int> read;
  int node = pdf.root, index = 0;
  while (true) {
    if (pdf.kids_array.count(node)) read.push_back(pdf.kids_array.at(node));
    int next = 0;
    for (int kid : pdf.kids_of.at(node)) {
      // A kid counts as read even when it is passed over, because its type and /Count have to be
      // seen first.
      read.push_back(kid);
      if (kid == pdf.root) continue;  // the loop case: a node it has read already
      if (!pdf.kids_of.count(kid)) {
        if (index++ == target) return read;
      } else if (index + pdf.count.at(kid) <= target) {
        // Passes a whole subtree by its count. For page 255 of 256 with a fan-out of 4, the root's
        // kids hold 64 pages each: index goes to 64, 128 and 192, and the fourth kid is entered
        // because 192 + 64 is more than 255.
        index += pdf.count.at(kid);
      } else {
        next = kid;
        break;
      }
    }
    // Object numbers start at 1, so 0 can mean that no kid holds the page.
    if (!next) return read;
    node = next;
  }
}

// Where the objects of both walks begin, with the catalogue and the tree's root.
std::vector<std::uint64_t> walked_offsets(const pdf_layout& pdf) {
  // The two walks share objects near the root, and these are listed twice. That does no harm to
  // the coverage check, which only looks each offset up.
  std::vector<int> objects{pdf.catalog, pdf.root};
  for (int target : {0, pdf.pages - 1})
    for (int n : walk_to(pdf, target)) objects.push_back(n);
  std::vector<std::uint64_t> out;
  for (int n : objects) out.push_back(pdf.offsets.at(n));
  return out;
}

TEST(PdfPageTree, what_a_viewer_walks_to_the_first_and_last_page_comes_in_its_chunks_as_the_file_has_them) {
  struct layout_case {
    const char* name;
    int pages;
    std::size_t picture;
    int fan_out;
    bool indirect_kids;
    bool loop;
  };
  // The layouts vary what decides the chunks: the distance between pages, the depth of the tree,
  // where the kids are kept, and whether the tree refers back to itself.
  for (const auto& c : std::vector<layout_case>{
           {"flat, pictures between the pages", 300, 30'000, 0, false, false},
           {"flat, small pages sharing chunks", 300, 100, 0, false, false},
           {"nested, fan-out 4: the walks skip the nodes that hold neither page", 256, 20'000, 4, false, false},
           {"nested, kids kept in objects of their own", 60, 20'000, 3, true, false},
           {"a node that lists itself among its kids", 20, 20'000, 0, false, true},
           {"one page", 1, 5'000, 0, false, false},
       }) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    auto pdf = make_pdf(c.pages, c.picture, c.fan_out, c.indirect_kids, c.loop);
    write_text(dir / "doc.pdf", pdf.bytes);
    auto got = read_page_tree_chunks((dir / "doc.pdf").string(), chunk);
    ASSERT_TRUE(got) << got.error_text();
    auto a = decode(got.value(), chunk);
    auto walked = walked_offsets(pdf);
    expect_answer_covers(a, pdf.bytes, walked);
    // Only what the walks read: an object's chunk, and the next one when the object crosses into it.
    EXPECT_LE(a.chunks.size(), 2 * walked.size());
    if (c.picture >= 2 * chunk) {
      EXPECT_LT(a.chunks.size() * chunk, pdf.bytes.size() / 5);
    }
  }
}

TEST(PdfPageTree, pages_kept_in_object_streams_come_as_those_streams) {
  temp_dir dir;
  auto flat = make_pdf(150, 30'000);
  write_text(dir / "flat.pdf", flat.bytes);
  {
    // qpdf keeps the names it is given: they must outlive the writer.
    const std::string from = (dir / "flat.pdf").string(), to = (dir / "packed.pdf").string();
    // The inner block ends the life of reader and writer before the packed file is read back.
    QPDF in;
    in.processFile(from.c_str());
    QPDFWriter out(in, to.c_str());
    out.setObjectStreamMode(qpdf_o_generate);
    // The pictures are one repeated byte and would shrink to almost nothing if compressed, which
    // would leave the size comparison at the end without meaning.
    out.setStreamDataMode(qpdf_s_preserve);  // the pictures keep their size between the page objects
    out.write();
  }
  auto packed = read_text(dir / "packed.pdf");
  // Where the object streams begin: the line "N 0 obj" before each "/Type /ObjStm".
  std::vector<std::uint64_t> streams;
  // From each /ObjStm the search goes back to the nearest " 0 obj" and from there to the line
  // break before it; the next byte is the first digit of the object number.
  for (auto at = packed.find("/ObjStm"); at != std::string::npos; at = packed.find("/ObjStm", at + 1))
    streams.push_back(packed.rfind('\n', packed.rfind(" 0 obj", at)) + 1);
  ASSERT_FALSE(streams.empty()) << "qpdf wrote no object stream";

  auto got = read_page_tree_chunks((dir / "packed.pdf").string(), chunk);
  ASSERT_TRUE(got) << got.error_text();
  auto a = decode(got.value(), chunk);
  expect_answer_covers(a, packed, streams);
  // The pictures alone make up 4.5 million bytes, so a fifth of the file is about 55 chunks.
  // Reading through all the pages' surroundings would exceed that.
  EXPECT_LT(a.chunks.size() * chunk, packed.size() / 5);
}

TEST(PdfPageTree, chunks_are_taken_in_the_walks_order_up_to_the_limit) {
  struct chunks_case {
    const char* name;
    std::vector<byte_span> spans;
    std::uint64_t chunk_size, max;
    std::vector<std::uint64_t> expected;
  };
  // A span includes its first byte and leaves out its end, so {100, 200} touches only chunk 1,
  // while {90, 310} reaches from chunk 0 to chunk 3. With a limit of 2, the spans at 900 and 0 use
  // it up and the one at 500 is dropped. The order of the spans decides what is kept, but the
  // result is sorted: 0, 9.
  for (const auto& c : std::vector<chunks_case>{
           {"one span in one chunk", {{10, 20}}, 100, 10, {0}},
           {"a span across three chunks", {{90, 310}}, 100, 10, {0, 1, 2, 3}},
           {"a span ending on a boundary", {{100, 200}}, 100, 10, {1}},
           {"shared chunks counted once", {{0, 10}, {20, 30}, {150, 160}}, 100, 10, {0, 1}},
           {"the first spans fill the limit", {{900, 910}, {0, 10}, {500, 510}}, 100, 2, {0, 9}},
           {"empty spans take nothing", {{50, 50}, {70, 60}}, 100, 10, {}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chunks_of(c.spans, c.chunk_size, c.max), c.expected);
  }
}

TEST(PdfPageTree, what_is_not_a_readable_pdf_or_not_allowed_is_refused) {
  temp_dir dir;
  auto pdf = make_pdf(10, 1'000);
  write_text(dir / "doc.pdf", pdf.bytes);
  write_text(dir / "notes.pdf", "Catatan rapat, bukan PDF.\n");
  // The cross-reference table and the trailer stand at the end, so this half has neither.
  write_text(dir / "cut.pdf", pdf.bytes.substr(0, pdf.bytes.size() / 2));
  temp_dir elsewhere;
  write_text(elsewhere / "doc.pdf", pdf.bytes);

  shell::command_table table;
  // Only the first folder is in the scope. The copy in the other one is a readable PDF, so its
  // refusal can only come from its place.
  register_pdf_commands(table, shell::fs_scope(dir.path(), {}, {}), test::own_pool());
  struct refusal {
    const char* name;
    json args;
    const char* text;
  };
  for (const auto& c : std::vector<refusal>{
           {"a text file", {{"path", (dir / "notes.pdf").string()}, {"chunkSize", chunk}}, "cannot read the pages of"},
           {"a file cut in half",
            {{"path", (dir / "cut.pdf").string()}, {"chunkSize", chunk}},
            "cannot read the pages of"},
           {"a missing file", {{"path", (dir / "gone.pdf").string()}, {"chunkSize", chunk}}, "cannot read"},
           {"a chunk too small", {{"path", (dir / "doc.pdf").string()}, {"chunkSize", 100}}, "chunk size 100"},
           {"a chunk too large", {{"path", (dir / "doc.pdf").string()}, {"chunkSize", 4 << 20}}, "chunk size"},
           {"outside the folders", {{"path", (elsewhere / "doc.pdf").string()}, {"chunkSize", chunk}}, "access denied"},
           {"no chunk size", {{"path", (dir / "doc.pdf").string()}}, "chunkSize"},
       }) {
    SCOPED_TRACE(c.name);
    auto r = call(table, "plugin:pdf|page_tree_chunks", c.args);
    // Looks for a part of the message, since the full text may also hold a path that changes with
    // each run.
    EXPECT_NE(error_of(r).find(c.text), std::string::npos) << error_of(r);
  }

  // The same document with a permitted chunk size goes through, so the refusals above come from
  // their arguments. The command's binary answer has the layout that decode expects, here with
  // chunks of 1,024 bytes.
  auto r = call(table, "plugin:pdf|page_tree_chunks", {{"path", (dir / "doc.pdf").string()}, {"chunkSize", 1024}});
  ASSERT_TRUE(r.ok()) << error_of(r);
  ASSERT_TRUE(r.value().is_binary());
  auto a = decode(r.value().get_binary(), 1024);
  expect_answer_covers(a, pdf.bytes, walked_offsets(pdf), 1024);
}

// Deflate of `head` followed by `zeros` zero bytes, made a block at a time.
std::string deflate_of(const std::string& head, std::uint64_t zeros) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  char buffer[1 << 16];
  // One block of zeros is fed again and again, so 64 MiB of input needs only 1 MiB of memory here.
  std::string block(1 << 20, '\0');
  auto feed = [&](const char* data, std::size_t length, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(length);
    // A full output buffer means that deflate may have more to give, so it is called again until
    // some room is left over.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  feed(head.data(), head.size(), Z_NO_FLUSH);
  for (std::uint64_t left = zeros; left > 0;) {
    auto n = std::min<std::uint64_t>(left, block.size());
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  // Without Z_FINISH the stream would lack its end, and data still held inside zlib would be lost.
  feed("", 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Writes the highest byte first, as the fields of a cross-reference stream require: be(4, 4) gives
// 00 00 00 04.
std::string be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

// A one-page PDF whose cross-reference stream lists `listed` objects (the rest free), and whose
// catalogue is kept in an object stream padded with `padding` inflated bytes.
std::string hostile_pdf(std::uint64_t listed, std::uint64_t padding) {
  std::string pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  std::map<int, std::uint64_t> at;
  auto object = [&](int n, const std::string& body) {
    at[n] = pdf.size();
    pdf += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  // The object stream's index: object 1 begins at offset 0, counted from /First, which is the
  // length of this index, 4. The padding zeros come after the catalogue, and PDF treats a zero
  // byte as white space, so the object itself stays valid.
  const std::string header = "1 0 ";
  std::string packed = deflate_of(header + catalog, padding);
  object(4, "<< /Type /ObjStm /N 1 /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  // The cross-reference stream, object 5: /W [1 4 2].
  std::string rows = be(0, 1) + be(0, 4) + be(65535, 2);
  rows += be(2, 1) + be(4, 4) + be(0, 2);  // 1: in object stream 4
  for (int n = 2; n <= 4; ++n) rows += be(1, 1) + be(at[n], 4) + be(0, 2);
  // Object 5 lists itself. Its offset is the present length, so nothing may be added to the file
  // between this line and the object.
  rows += be(1, 1) + be(pdf.size(), 4) + be(0, 2);
  // Six rows are real, so listed must be at least 6. The remaining rows are all zeros, which reads
  // as free objects: ten million listed objects make 69,999,958 zero bytes that deflate packs very
  // small.
  std::string data = deflate_of(rows, (listed - 6) * 7);
  const auto xref = pdf.size();
  pdf += "5 0 obj\n<< /Type /XRef /Size " + std::to_string(listed) + " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode" +
         " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this in KiB. It is the highest use so far and never falls, so a difference shows
  // only growth beyond earlier peaks.
  return usage.ru_maxrss;
}

TEST(PdfPageTree, a_document_that_lists_or_inflates_far_past_its_size_is_refused_as_absurd_in_bounded_memory) {
  struct absurd_case {
    const char* name;
    std::uint64_t listed, padding;
  };
  for (const auto& c : std::vector<absurd_case>{
           {"a small file whose cross-reference lists ten million objects", 10'000'000, 0},
           {"a catalogue in an object stream that inflates to 64 MiB", 6, 64 << 20},
       }) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    write_text(dir / "doc.pdf", hostile_pdf(c.listed, c.padding));
    // The file on disk stays small, so its own size cannot be the reason for the refusal.
    ASSERT_LT(std::filesystem::file_size(dir / "doc.pdf"), 200'000u);
    // Taken after the document is built, so the memory used to build it is not charged to the
    // read.
    auto before = peak_rss_kib();
    auto got = read_page_tree_chunks((dir / "doc.pdf").string(), chunk);
    ASSERT_FALSE(got);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the prefix.
    EXPECT_EQ(got.error_text().rfind(absurd_pdf_prefix, 0), 0u) << got.error_text();
    EXPECT_LT(peak_rss_kib() - before, 64 * 1024) << "KiB of peak growth";
  }
  // The same shapes within bounds are read.
  temp_dir dir;
  // Six listed objects add no free rows, and the stream is padded by only 4,096 bytes.
  auto fine = hostile_pdf(6, 4096);
  write_text(dir / "doc.pdf", fine);
  auto got = read_page_tree_chunks((dir / "doc.pdf").string(), chunk);
  ASSERT_TRUE(got) << got.error_text();
  EXPECT_EQ(decode(got.value(), chunk).file_size, fine.size());
}

TEST(PdfPageTree, long_reads_leave_the_file_commands_free_and_stop_when_cancelled) {
  temp_dir dir;
  // Large enough that reading to its last page takes a while: 80,000 kids, each read.
  write_text(dir / "big.pdf", make_pdf(80'000, 1).bytes);
  write_text(dir / "note.txt", "x");
  shell::command_table table;
  shell::fs_scope scope(dir.path(), {}, {});
  register_pdf_commands(table, scope, test::own_pool());
  shell::register_fs_bridge(table, scope, test::own_pool());

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> answers;
  const int reads = 8;
  // dispatch does not wait for the answer. Each read has its own readId, by which it is cancelled
  // below, and each callback stores one line under the mutex.
  for (int i = 0; i < reads; ++i)
    table.dispatch(
        "plugin:pdf|page_tree_chunks",
        {{"path", (dir / "big.pdf").string()}, {"chunkSize", chunk}, {"readId", "read-" + std::to_string(i)}},
        shell::call_context{"main"}, [&](shell::result<json> r) {
          std::lock_guard lock(mutex);
          answers.push_back(r.ok() ? "read" : r.error_text());
          changed.notify_all();
        });
  auto exists = call(table, "plugin:fs|exists", {{"path", (dir / "note.txt").string()}});
  ASSERT_TRUE(exists.ok()) << error_of(exists);
  EXPECT_EQ(exists.value(), json(true));
  {
    std::lock_guard lock(mutex);
    // No read has answered yet, so the file command got through while all eight were still open.
    EXPECT_TRUE(answers.empty()) << "the file command waited for " << answers.size() << " reads";
  }
  for (int i = 0; i < reads; ++i) {
    auto r = call(table, "plugin:pdf|cancel_read", {{"readId", "read-" + std::to_string(i)}});
    ASSERT_TRUE(r.ok()) << error_of(r);
  }
  std::unique_lock lock(mutex);
  // The callbacks use the local mutex, condition and vector, so all eight answers have to be in
  // before the test returns.
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return answers.size() == reads; }));
  auto cancelled = std::count(answers.begin(), answers.end(), "the read was cancelled");
  // A read may finish before its cancel arrives, so one cancelled read is enough. The next check
  // allows "read" as the only other outcome, so any other error breaks the sum.
  EXPECT_GE(cancelled, 1);
  EXPECT_EQ(cancelled + std::count(answers.begin(), answers.end(), "read"), reads);
}

}  // namespace
}  // namespace varno::test
