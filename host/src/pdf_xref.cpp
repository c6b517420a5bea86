/*
 * Reads a PDF's cross-reference sections by hand to learn where its objects lie, with limits on
 * how much a file may list or inflate. Starting from the last startxref, it follows classic tables
 * and cross-reference streams from newest to oldest, gathers their entries in one list, and
 * reduces that list to sorted lookup tables in which an object's newest entry wins. Entries are
 * counted before they are read. Breaking a limit throws absurd_pdf; other input it rejects throws
 * a runtime_error. A separate call measures one object stream with the tables gathered earlier.
 */
#include "pdf_xref.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "bridge/os_support.h"

namespace varno {

namespace {

// No real document holds this many objects; past it a viewer's own table alone takes gigabytes.
constexpr std::uint64_t max_entries_absolute = 2'000'000;
// Each object costs a file at least a few bytes, even packed and compressed.
constexpr std::uint64_t bytes_per_entry = 8;
// Allowance on top of the per-byte share, so that a very small file is not refused for a modest
// table.
constexpr std::uint64_t entries_free = 4096;
// A real object stream or cross-reference stream compresses text: far below what deflate can reach.
constexpr std::uint64_t max_inflate_ratio = 128;
// Floor of 1 MiB: the ratio only starts to matter for streams above 8192 compressed bytes, since
// 8192 * 128 is 1 MiB.
constexpr std::uint64_t inflated_free = 1 << 20;
constexpr std::uint64_t max_inflated_absolute = 32 << 20;
// Every object of an object stream is parsed when one of them is read: a real one holds a few
// hundred objects.
constexpr std::uint64_t max_object_stream_absolute = 8 << 20;
// Incremental updates add a section each; no editor makes this many.
constexpr int max_sections = 64;

// Owns the descriptor. Copying is deleted because two copies would close the same descriptor
// twice.
struct file_reader {
  explicit file_reader(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd < 0) throw std::runtime_error("cannot open the file: " + shell::errno_text(errno));
  }
  ~file_reader() { ::close(fd); }
  file_reader(const file_reader&) = delete;
  file_reader& operator=(const file_reader&) = delete;

  // Returns fewer bytes than asked at the end of the file or on a read error, without throwing, so
  // callers must check the size. pread takes its own position, so calls do not disturb each other.
  std::string read(std::uint64_t at, std::size_t length) const {
    std::string out(length, '\0');
    std::size_t got = 0;
    while (got < length) {
      auto n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(at + got));
      // A signal may interrupt the call before it has read anything; that is no end of file, so
      // the read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
  }

  int fd;
};

// One row of a section. The value is a file offset for type 1 and the number of the containing
// object stream for type 2; for type 0 it is not used.
struct entry {
  int obj;
  std::uint8_t type;  // 0 free, 1 in the file, 2 in an object stream
  std::uint64_t value;
};

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// Does the work of one call on one file. read() accumulates m_entries and m_listed across sections
// and empties m_entries at the end, so it is meant to run once per instance; object_stream_size()
// uses neither.
class section_reader {
 public:
  section_reader(const std::string& path, std::uint64_t file_size)
      : m_file(path), m_path(path), m_size(file_size), m_limit(max_xref_entries(file_size)) {
    // Parsed objects need an owning document. References met in them resolve against this empty
    // one, so the file's own objects are never loaded through it.
    m_scratch.emptyPDF();
  }

  // Walks the sections with a stack. For a table with both /Prev and /XRefStm the order is the
  // table, its stream, then the older section, and places() relies on that order.
  xref_places read() {
    std::vector<std::uint64_t> pending{start_offset()};
    std::set<std::uint64_t> seen;
    while (!pending.empty()) {
      auto at = pending.back();
      pending.pop_back();
      // A /Prev chain that loops back, or two links to one section, would otherwise be read again.
      if (!seen.insert(at).second) continue;
      if (static_cast<int>(seen.size()) > max_sections) throw absurd_pdf("more than 64 cross-reference sections");
      if (at >= m_size) throw std::runtime_error("a cross-reference section lies past the end of the file");
      auto [prev, stream] = read_section(at);
      // The newest entries come first: a /Prev section is older than the hybrid's own stream.
      if (prev) pending.push_back(*prev);
      if (stream) pending.push_back(*stream);
    }
    return places();
  }

  // Measures what the stream inflates to without keeping the data. The compressed size is taken as
  // the gap up to the next known object, not from /Length, so it may include a few bytes past the
  // data; inflating stops at the end of the deflate stream.
  std::uint64_t object_stream_size(const xref_places& places, int stream) {
    auto at = places.offset_of(stream);
    if (!at || *at >= m_size) throw std::runtime_error("object stream " + std::to_string(stream) + " has no place");
    auto next = std::upper_bound(places.offsets.begin(), places.offsets.end(), *at);
    std::uint64_t end = next == places.offsets.end() ? m_size : *next;
    auto [dict, data_at] = stream_at(*at);
    if (!dict.getKey("/Type").isNameAndEquals("/ObjStm"))
      throw std::runtime_error("object " + std::to_string(stream) + " is not an object stream");
    // The library reads a stream's length before its data; one kept in an object stream would
    // be read from a stream nobody has measured.
    auto length = dict.getKey("/Length");
    if (length.isIndirect() && places.stream_of(length.getObjectID()))
      throw std::runtime_error("the length of object stream " + std::to_string(stream) + " lies in an object stream");
    // The min keeps the subtraction from wrapping around when the data would begin past the next
    // object's start.
    const std::uint64_t compressed = end - std::min(end, data_at);
    // The 8 MiB cap takes over from the ratio at 64 KiB of compressed data, as 65536 * 128 is 8
    // MiB.
    const std::uint64_t allowed =
        std::min(max_object_stream_absolute, std::max(inflated_free, compressed * max_inflate_ratio));
    auto filter = dict.getKey("/Filter");
    // An array holding a single filter means the same as the bare name; longer chains fall through
    // to the error below.
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (filter.isNull()) return compressed;
    if (!filter.isNameAndEquals("/FlateDecode"))
      throw std::runtime_error("object stream " + std::to_string(stream) + " is filtered by " + filter.unparse());
    std::uint64_t size = 0;
    inflate(data_at, compressed, allowed, false, &size);
    return size;
  }

 private:
  // The dictionary of the stream object at `at`, and where its data begins.
  std::pair<QPDFObjectHandle, std::uint64_t> stream_at(std::uint64_t at) {
    auto input = input_at(at);
    QPDFTokenizer tokenizer;
    // An object opens with its number, its generation and the word obj, as in "12 0 obj".
    for (auto expected : {QPDFTokenizer::tt_integer, QPDFTokenizer::tt_integer, QPDFTokenizer::tt_word})
      if (tokenizer.readToken(input, m_path).getType() != expected)
        throw std::runtime_error("no object at " + std::to_string(at));
    auto dict = parse_at(input);
    if (!dict.isDictionary() || tokenizer.readToken(input, m_path).getValue() != "stream")
      throw std::runtime_error("no stream at " + std::to_string(at));
    auto data_at = static_cast<std::uint64_t>(input->tell());
    auto eol = m_file.read(data_at, 2);
    // The line end after the keyword is not data: CR LF takes two bytes, a lone LF or CR one. At
    // the end of the file nothing is skipped.
    data_at += eol.compare(0, 2, "\r\n") == 0 ? 2 : (!eol.empty() && (eol[0] == '\n' || eol[0] == '\r')) ? 1 : 0;
    return {dict, data_at};
  }

  // Looks only at the last 2048 bytes and takes the last startxref there, because each incremental
  // update appends a newer one.
  std::uint64_t start_offset() const {
    std::uint64_t tail = std::min<std::uint64_t>(m_size, 2048);
    auto text = m_file.read(m_size - tail, tail);
    auto at = text.rfind("startxref");
    if (at == std::string::npos) throw std::runtime_error("no startxref");
    return number_at(text, at + 9);
  }

  static std::uint64_t number_at(const std::string& text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9') throw std::runtime_error("a number was expected");
    std::uint64_t n = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      // Tested before each further digit, so n * 10 starts from at most 2^50 and cannot overflow
      // 64 bits.
      if (n > (std::uint64_t(1) << 50)) throw std::runtime_error("a number too large");
      n = n * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    return n;
  }

  // Keeps a running total over all sections, repeated objects included. Callers must count before
  // they read or allocate for the entries, as this check is what bounds those sizes.
  void count(std::uint64_t listed) {
    m_listed += listed;
    if (m_listed > m_limit)
      throw absurd_pdf("its cross-reference sections list " + std::to_string(m_listed) + " objects in a file of " +
                       std::to_string(m_size) + " bytes");
  }

  void add(std::uint64_t obj, std::uint8_t type, std::uint64_t value) {
    // Object numbers are kept as int, so a larger one must be stopped before the cast.
    if (obj > 0x7fffffff) throw std::runtime_error("an object number out of range");
    m_entries.push_back({static_cast<int>(obj), type, value});
  }

  // Each call opens its own source, already positioned, so its seek position is independent of
  // other parses.
  std::shared_ptr<InputSource> input_at(std::uint64_t at) {
    auto input = std::make_shared<FileInputSource>(m_path.c_str());
    input->seek(static_cast<qpdf_offset_t>(at), SEEK_SET);
    return input;
  }

  QPDFObjectHandle parse_at(const std::shared_ptr<InputSource>& input) {
    QPDFTokenizer tokenizer;
    bool empty = false;
    auto object = QPDFObjectHandle::parse(input, m_path, tokenizer, empty, nullptr, &m_scratch);
    if (empty) throw std::runtime_error("an object was expected");
    return object;
  }

  // A key that is missing, negative or not an integer gives none. A reference gives none as well
  // unless it resolves to an integer in the scratch document.
  static std::optional<std::uint64_t> offset_key(QPDFObjectHandle dict, const char* key) {
    auto value = dict.getKey(key);
    if (!value.isInteger() || value.getIntValue() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value.getIntValue());
  }

  using next_sections = std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>;

  // Tells the two forms apart by the keyword xref. The pair returned holds the /Prev offset first
  // and the /XRefStm offset second.
  next_sections read_section(std::uint64_t at) {
    auto head = m_file.read(at, 64);
    std::size_t skip = 0;
    while (skip < head.size() && is_space(head[skip])) ++skip;
    if (head.compare(skip, 4, "xref") == 0) return read_table(at + skip + 4);
    return read_stream(at);
  }

  // Reads subsections until the word trailer. With a header "0 6" and a newline, first is 0,
  // listed is 6 and i ends at 4, where the first 20-byte entry begins.
  next_sections read_table(std::uint64_t at) {
    for (;;) {
      auto line = m_file.read(at, 128);
      std::size_t i = 0;
      while (i < line.size() && is_space(line[i])) ++i;
      if (line.compare(i, 7, "trailer") == 0) {
        at += i + 7;
        break;
      }
      auto first = number_at(line, i);
      while (i < line.size() && !is_space(line[i])) ++i;
      auto listed = number_at(line, i);
      while (i < line.size() && is_space(line[i])) ++i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      while (i < line.size() && (line[i] == '\r' || line[i] == '\n')) ++i;
      // Must precede the block read: it limits listed to at most two million, and so the block to
      // 40 MB.
      count(listed);
      at += i;
      auto block = m_file.read(at, static_cast<std::size_t>(listed * 20));
      if (block.size() < listed * 20) throw std::runtime_error("a cross-reference table is cut short");
      for (std::uint64_t k = 0; k < listed; ++k) {
        const char* e = block.data() + k * 20;
        // In "0000000017 00000 n" the offset fills bytes 0 to 9 and the letter stands at byte 17.
        // The copy of ten bytes keeps the number from running into what follows.
        std::uint64_t offset = std::strtoull(std::string(e, 10).c_str(), nullptr, 10);
        add(first + k, e[17] == 'n' ? 1 : 0, offset);
      }
      at += listed * 20;
    }
    auto trailer = parse_at(input_at(at));
    if (!trailer.isDictionary()) throw std::runtime_error("no trailer dictionary");
    return {offset_key(trailer, "/Prev"), offset_key(trailer, "/XRefStm")};
  }

  next_sections read_stream(std::uint64_t at) {
    auto [dict, data_at] = stream_at(at);
    if (!dict.getKey("/Type").isNameAndEquals("/XRef"))
      throw std::runtime_error("no cross-reference stream at " + std::to_string(at));

    // What the stream lists, before a byte of it is inflated.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    auto index = dict.getKey("/Index");
    if (index.isArray()) {
      auto items = index.getArrayAsVector();
      // The array holds pairs of first number and count: [0 3 10 2] lists objects 0, 1, 2, 10 and
      // 11. An odd last item is ignored.
      for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!items[i].isInteger() || !items[i + 1].isInteger() || items[i].getIntValue() < 0 ||
            items[i + 1].getIntValue() < 0)
          throw std::runtime_error("a malformed /Index");
        ranges.emplace_back(items[i].getIntValue(), items[i + 1].getIntValue());
      }
    } else {
      auto size = offset_key(dict, "/Size");
      if (!size) throw std::runtime_error("a cross-reference stream without /Size");
      ranges.emplace_back(0, *size);
    }
    std::uint64_t listed = 0;
    for (auto& [first, n] : ranges) {
      listed += n;
      count(n);
    }
    std::vector<int> widths;
    for (auto& w : dict.getKey("/W").aitems()) {
      // A field is gathered into 64 bits, so more than eight bytes would not fit.
      if (!w.isInteger() || w.getIntValue() < 0 || w.getIntValue() > 8) throw std::runtime_error("a malformed /W");
      widths.push_back(static_cast<int>(w.getIntValue()));
    }
    if (widths.size() != 3) throw std::runtime_error("a malformed /W");
    const std::uint64_t width = widths[0] + widths[1] + widths[2];
    if (width == 0) throw std::runtime_error("a malformed /W");

    auto raw = inflate_stream(dict, data_at, listed * width);
    // This check keeps the unchecked raw[p++] reads below inside the string.
    if (raw.size() < listed * width) throw std::runtime_error("a cross-reference stream is cut short");
    std::size_t p = 0;
    // Reads a big-endian number and moves p past it: bytes 0x01 0x2C give 300. A field of width 0
    // takes no bytes and yields the fallback.
    auto field = [&](int w, std::uint64_t fallback) {
      if (w == 0) return fallback;
      std::uint64_t v = 0;
      for (int k = 0; k < w; ++k) v = (v << 8) | static_cast<unsigned char>(raw[p++]);
      return v;
    };
    for (auto& [first, n] : ranges)
      for (std::uint64_t k = 0; k < n; ++k) {
        // Without a type field every entry counts as type 1. The third field is read only to move
        // p to the next entry, and types above 2 are kept as free.
        auto type = field(widths[0], 1);
        auto f1 = field(widths[1], 0);
        field(widths[2], 0);
        add(first + k, type <= 2 ? static_cast<std::uint8_t>(type) : 0, f1);
      }
    return {offset_key(dict, "/Prev"), std::nullopt};
  }

  // The stream's data as the entries read it: inflated and its PNG rows undone, refused as absurd
  // when it inflates past what its entries take.
  std::string inflate_stream(QPDFObjectHandle dict, std::uint64_t data_at, std::uint64_t wanted) {
    auto filter = dict.getKey("/Filter");
    auto parms = dict.getKey("/DecodeParms");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
    int predictor = 1, columns = 1, colors = 1, bits = 8;
    if (parms.isDictionary()) {
      auto get = [&](const char* key, int& into) {
        auto v = parms.getKey(key);
        // Values outside 1 to 2^20 - 1 leave the default in place, as does a missing key.
        if (v.isInteger() && v.getIntValue() > 0 && v.getIntValue() < (1 << 20))
          into = static_cast<int>(v.getIntValue());
      };
      get("/Predictor", predictor);
      get("/Columns", columns);
      get("/Colors", colors);
      get("/BitsPerComponent", bits);
    }
    if (predictor != 1 && predictor < 10) throw std::runtime_error("a cross-reference stream with a TIFF predictor");
    const std::uint64_t bpp = std::max(1, colors * bits / 8);
    const std::uint64_t row = static_cast<std::uint64_t>(columns) * bpp;
    // Each PNG row carries one extra leading byte. For 20 wanted bytes in rows of 4 that is 5 rows
    // and 25 bytes; a partial row is rounded up to a whole one.
    const std::uint64_t rows = predictor >= 10 ? (wanted + row - 1) / row : 0;
    const std::uint64_t expect = predictor >= 10 ? rows * (row + 1) : wanted;

    auto length = offset_key(dict, "/Length");
    std::uint64_t compressed = length ? *length : m_size - std::min(m_size, data_at);
    // A /Length that reaches past the end of the file is cut to what is left.
    compressed = std::min(compressed, m_size - std::min(m_size, data_at));
    // Never below what the entries need plus 64 KiB, so a section that passed count() is not
    // refused for compressing well.
    const std::uint64_t allowed = std::max(expect + 65536, max_inflated_bytes(compressed));

    std::string out;
    if (filter.isNull()) {
      // Unfiltered data has no end mark of its own, unlike deflate, so its length must be known.
      if (!length) throw std::runtime_error("a cross-reference stream without /Length");
      out = m_file.read(data_at, static_cast<std::size_t>(std::min(compressed, allowed)));
    } else if (filter.isNameAndEquals("/FlateDecode")) {
      out = inflate(data_at, compressed, allowed);
    } else {
      throw std::runtime_error("a cross-reference stream filtered by " + filter.unparse());
    }
    if (predictor >= 10) out = undo_png_rows(out, row, bpp);
    return out;
  }

  // Inflates `compressed` bytes from `at`; kept only when asked (else only counted).
  std::string inflate(std::uint64_t at, std::uint64_t compressed, std::uint64_t allowed, bool keep = true,
                      std::uint64_t* counted = nullptr) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("cannot start inflating");
    // Releases zlib's state on every way out, including the throws below.
    std::unique_ptr<z_stream, void (*)(z_stream*)> end(&z, [](z_stream* s) { inflateEnd(s); });
    std::string out;
    char buffer[65536];
    std::uint64_t taken = 0, total = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END && taken < compressed) {
      auto in = m_file.read(at + taken, static_cast<std::size_t>(std::min<std::uint64_t>(65536, compressed - taken)));
      // The file ended early. What was inflated so far is returned, and read_stream notices when
      // it is too short.
      if (in.empty()) break;
      taken += in.size();
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(in.size());
      while (z.avail_in > 0 && status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = ::inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
          throw std::runtime_error("a damaged cross-reference stream");
        total += sizeof buffer - z.avail_out;
        if (keep) out.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each buffer of at most 64 KiB, so the output never grows further than that
        // past the limit.
        if (total > allowed)
          throw absurd_pdf("a stream of " + std::to_string(compressed) + " bytes inflates past " +
                           std::to_string(allowed) + " bytes");
        // With output room left, this status means zlib needs more input, so the next piece of the
        // file is read.
        if (status == Z_BUF_ERROR && z.avail_out != 0) break;
      }
    }
    if (counted) *counted = total;
    return out;
  }

  // Each row is a filter byte and then row bytes, stored as differences from decoded neighbours.
  // Under kind 1 with bpp 1, the bytes 5 1 1 become 5 6 7. The row above the first counts as
  // zeros, and an incomplete last row is dropped.
  static std::string undo_png_rows(const std::string& in, std::uint64_t row, std::uint64_t bpp) {
    std::string out;
    std::string prior(row, '\0');
    for (std::uint64_t at = 0; at + row + 1 <= in.size(); at += row + 1) {
      auto kind = static_cast<unsigned char>(in[at]);
      std::string line = in.substr(at + 1, row);
      for (std::uint64_t i = 0; i < row; ++i) {
        // The line is decoded in place, so the byte to the left already has its final value.
        int left = i >= bpp ? static_cast<unsigned char>(line[i - bpp]) : 0;
        int up = static_cast<unsigned char>(prior[i]);
        int corner = i >= bpp ? static_cast<unsigned char>(prior[i - bpp]) : 0;
        int add = 0;
        switch (kind) {
          case 1: add = left; break;
          case 2: add = up; break;
          case 3: add = (left + up) / 2; break;
          case 4: {
            // Picks the neighbour closest to left + up - corner, with ties going to left and then
            // up. For left 10, up 20 and corner 12 the estimate is 18, the distances are 8, 2 and
            // 6, and up is taken.
            int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
            add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
            break;
          }
          default: break;
        }
        line[i] = static_cast<char>(static_cast<unsigned char>(line[i]) + add);
      }
      out += line;
      prior = std::move(line);
    }
    return out;
  }

  // Turns the entries into tables sorted by object number, as find_in needs, and a list of offsets
  // sorted by position for finding where an object ends.
  xref_places places() {
    // The newest section was read first: of one object's entries the first counts.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const entry& a, const entry& b) { return a.obj < b.obj; });
    xref_places out;
    out.listed = m_listed;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      // Skips older entries whatever the newest one's type, so an object freed by an update does
      // not come back through an earlier section.
      if (i > 0 && m_entries[i].obj == m_entries[i - 1].obj) continue;
      const auto& e = m_entries[i];
      if (e.type == 1 && e.obj > 0) out.in_file.emplace_back(e.obj, e.value);
      if (e.type == 2 && e.value <= 0x7fffffff) out.in_stream.emplace_back(e.obj, static_cast<int>(e.value));
    }
    m_entries = {};
    for (auto& [obj, offset] : out.in_file) out.offsets.push_back(offset);
    std::sort(out.offsets.begin(), out.offsets.end());
    return out;
  }

  file_reader m_file;
  std::string m_path;
  std::uint64_t m_size;
  std::uint64_t m_limit;
  std::uint64_t m_listed = 0;
  // In reading order, newest section first, until places() sorts and empties it.
  std::vector<entry> m_entries;
  QPDF m_scratch;
};

template <typename T>
std::optional<T> find_in(const std::vector<std::pair<int, T>>& table, int obj) {
  // Binary search, valid only while the table is sorted by object number.
  auto at = std::lower_bound(table.begin(), table.end(), obj, [](const auto& e, int o) { return e.first < o; });
  if (at == table.end() || at->first != obj) return std::nullopt;
  return at->second;
}

}  // namespace

// A file of 8000 bytes may list 4096 + 1000 = 5096 entries; from about 16 MB on, the fixed cap of
// two million decides.
std::uint64_t max_xref_entries(std::uint64_t file_size) {
  return std::min(max_entries_absolute, entries_free + file_size / bytes_per_entry);
}

// Gives 1 MiB up to 8 KiB of input, then 128 times the input, and 32 MiB from 256 KiB on.
std::uint64_t max_inflated_bytes(std::uint64_t compressed) {
  return std::min(max_inflated_absolute, std::max(inflated_free, compressed * max_inflate_ratio));
}

std::optional<std::uint64_t> xref_places::offset_of(int obj) const { return find_in(in_file, obj); }
std::optional<int> xref_places::stream_of(int obj) const { return find_in(in_stream, obj); }

xref_places read_xref_places(const std::string& path, std::uint64_t file_size) {
  return section_reader(path, file_size).read();
}

std::uint64_t object_stream_size(const std::string& path, std::uint64_t file_size, const xref_places& places,
                                 int stream) {
  // Opens the file anew for each call; places must come from the same file, since its offsets are
  // used as they are.
  return section_reader(path, file_size).object_stream_size(places, stream);
}

}  // namespace varno
