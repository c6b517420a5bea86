#include "zip_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "bridge/os_support.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace varno {

using shell::os_error_text;

namespace {

const std::string prefix = "Failed to zip folders: ";
constexpr uint64_t max32 = 0xFFFFFFFFu;
// Files are deflated in independent pieces of this size so that several cores can work on one archive.
// Fixed, so the archive bytes do not depend on the number of threads.
constexpr size_t piece_size = size_t{1} << 20;
constexpr uint16_t made_by = (3 << 8) | 46;  // Unix, format version 4.6
constexpr uint32_t file_attributes = 0100644u << 16;

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One time for every entry: the start of packing in UTC, as MS-DOS date and time.
std::pair<uint16_t, uint16_t> dos_time_now() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  int year = t.tm_year + 1900;
  if (year < 1980 || year > 2107) return {0, (0 << 9) | (1 << 5) | 1};
  uint16_t time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  uint16_t date = static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  return {time, date};
}

// Path components without the root, empty parts (doubled or trailing separators) and ".".
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& part : fs::path(path)) {
    std::string s = part.string();
    if (s.empty() || s == "." || s == "/") continue;
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<std::string> relative_name(const std::string& folder, const std::string& base) {
  if (fs::path(folder).is_absolute() != fs::path(base).is_absolute()) return std::nullopt;
  auto f = components(folder), b = components(base);
  if (f.size() < b.size() || !std::equal(b.begin(), b.end(), f.begin())) return std::nullopt;
  std::string name;
  for (size_t i = b.size(); i < f.size(); ++i) {
    if (f[i] == "..") return std::nullopt;  // would climb back out of base
    if (!name.empty()) name += '/';
    name += f[i];
  }
  return name;
}

struct source_file {
  std::string name;  // entry name
  std::string path;
  uint64_t size;
};

using file_id = std::pair<dev_t, ino_t>;

// Lists the files to pack, depth first in the file system's order. Folders already on the way down
// (a link back to an ancestor) are skipped, and so are the files in `skip` (the archive being replaced).
class walker {
 public:
  walker(std::vector<source_file>& out, const std::set<file_id>& skip) : m_out(out), m_skip(skip) {}

  shell::status add_folder(const std::string& path, const std::string& name) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return shell::fail(os_error_text(errno));
    if (!S_ISDIR(st.st_mode)) return shell::fail(os_error_text(ENOTDIR));
    m_ancestors.clear();
    return walk(path, name, {st.st_dev, st.st_ino});
  }

 private:
  shell::status walk(const std::string& path, const std::string& name, file_id id) {
    if (!m_ancestors.insert(id).second) return {};  // cycle through a link
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return shell::fail(os_error_text(errno));
    shell::status result = list(dir, path, name);
    ::closedir(dir);
    m_ancestors.erase(id);
    return result;
  }

  shell::status list(DIR* dir, const std::string& path, const std::string& name) {
    for (;;) {
      errno = 0;
      dirent* item = ::readdir(dir);
      if (!item) {
        if (errno) return shell::fail(os_error_text(errno));
        return {};
      }
      std::string_view leaf = item->d_name;
      if (leaf == "." || leaf == "..") continue;
      std::string child = path;
      if (child.empty() || child.back() != '/') child += '/';
      child += leaf;
      std::string entry = name.empty() ? std::string(leaf) : name + '/' + std::string(leaf);
      struct stat st;
      if (::stat(child.c_str(), &st) != 0) continue;  // dangling link and the like
      if (S_ISREG(st.st_mode)) {
        if (m_skip.count({st.st_dev, st.st_ino})) continue;
        if (!valid_utf8(entry)) return shell::fail("file name is not valid Unicode: " + child);
        if (static_cast<uint64_t>(st.st_size) > max32) return shell::fail("Large file option has not been set");
        m_out.push_back({std::move(entry), std::move(child), static_cast<uint64_t>(st.st_size)});
      } else if (S_ISDIR(st.st_mode)) {
        if (auto r = walk(child, entry, {st.st_dev, st.st_ino}); !r) return r;
      }
    }
  }

  std::vector<source_file>& m_out;
  const std::set<file_id>& m_skip;
  std::set<file_id> m_ancestors;
};

// One piece of one file, deflated on a worker thread.
struct piece {
  size_t file = 0;
  uint64_t offset = 0;
  size_t length = 0;
  bool first = false, last = false;
};

struct piece_out {
  std::vector<unsigned char> data;
  uint32_t crc = 0;
  uint64_t read = 0;
  std::string error;
  bool ready = false;
};

std::vector<piece> plan(const std::vector<source_file>& files) {
  std::vector<piece> pieces;
  for (size_t i = 0; i < files.size(); ++i) {
    uint64_t size = files[i].size, offset = 0;
    do {
      size_t length = static_cast<size_t>(std::min<uint64_t>(piece_size, size - offset));
      pieces.push_back({i, offset, length, offset == 0, offset + length >= size});
      offset += length;
    } while (offset < size);
  }
  return pieces;
}

// What one worker thread deflates with: libdeflate's compressor at level 6, and zlib's inflater to
// find where a piece's blocks begin.
struct deflater {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  z_stream inflater{};
  bool inflater_ready = inflateInit2(&inflater, -MAX_WBITS) == Z_OK;
  std::vector<unsigned char> sink = std::vector<unsigned char>(size_t{1} << 16);

  deflater() = default;
  deflater(const deflater&) = delete;
  deflater& operator=(const deflater&) = delete;
  ~deflater() {
    if (compressor) libdeflate_free_compressor(compressor);
    if (inflater_ready) inflateEnd(&inflater);
  }
  bool usable() const { return compressor && inflater_ready; }
};

// libdeflate ends every stream with a final block. For a piece that others follow, the final bit of
// its last block is cleared (the block found by inflating block by block) and the stream is brought
// to a byte boundary with an empty stored block where it does not end on one, as a sync flush ends.
bool make_continuable(deflater& d, std::vector<unsigned char>& data) {
  z_stream& z = d.inflater;
  if (data.empty() || inflateReset(&z) != Z_OK) return false;
  z.next_in = data.data();
  z.avail_in = static_cast<uInt>(data.size());
  size_t header_byte = 0;
  unsigned char header_bit = 1;  // the current block's final bit
  int unused = 0;                // bits after the final block's end in the last byte
  for (;;) {
    z.next_out = d.sink.data();
    z.avail_out = static_cast<uInt>(d.sink.size());
    int rc = inflate(&z, Z_BLOCK);
    if (rc != Z_OK && rc != Z_STREAM_END) return false;
    bool block_ended = rc == Z_STREAM_END || (z.data_type & 128);
    if (!block_ended) continue;  // the output was full: the block goes on
    unused = z.data_type & 7;
    if (rc == Z_STREAM_END || (z.data_type & 64)) break;  // that was the final block
    // Another block follows; its header starts at the first unused bit.
    size_t used = static_cast<size_t>(z.next_in - data.data());
    if (unused != 0) {
      header_byte = used - 1;
      header_bit = static_cast<unsigned char>(0x100 >> unused);
    } else {
      header_byte = used;
      header_bit = 1;
    }
    if (header_byte >= data.size()) return false;
  }
  if (z.avail_in != 0) return false;  // bytes after the final block
  if (!(data[header_byte] & header_bit)) return false;
  data[header_byte] &= static_cast<unsigned char>(~header_bit);
  if (unused == 0) return true;
  data.back() &= static_cast<unsigned char>((0x100 >> unused) - 1);  // padding bits are zero
  // A stored block's 3 header bits go into the padding, or spill into one more byte.
  if (unused < 3) data.push_back(0);
  for (unsigned char b : {0x00, 0x00, 0xFF, 0xFF}) data.push_back(b);
  return true;
}

// Raw deflate at level 6; every piece but a file's last ends on a byte boundary with its blocks open
// to more, so the pieces concatenate into one valid stream.
void deflate_piece(deflater& d, const source_file& file, const piece& p, piece_out& out) {
  int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = os_error_text(errno);
    return;
  }
  std::vector<unsigned char> input(p.length);
  size_t got = 0;
  while (got < p.length) {
    ssize_t n = ::pread(fd, input.data() + got, p.length - got, static_cast<off_t>(p.offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = os_error_text(errno);
      ::close(fd);
      return;
    }
    if (n == 0) break;  // the file shrank since it was listed: take what is there
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.read = got;
  out.crc = libdeflate_crc32(0, input.data(), got);

  out.data.resize(libdeflate_deflate_compress_bound(d.compressor, got));
  size_t written = libdeflate_deflate_compress(d.compressor, input.data(), got, out.data.data(), out.data.size());
  out.data.resize(written);
  if (written == 0 || (!p.last && !make_continuable(d, out.data))) out.error = "deflate failed";
}

void put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v & 0xFFFF));
  put16(b, static_cast<uint16_t>(v >> 16));
}
void put64(std::string& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v & max32));
  put32(b, static_cast<uint32_t>(v >> 32));
}

struct central_entry {
  std::string name;
  uint16_t flags;
  uint32_t crc;
  uint64_t compressed, size, offset;
};

// The archive file: buffered sequential writes, with local headers patched in place once a
// many-piece entry's sizes are known.
class archive_file {
 public:
  explicit archive_file(int fd) : m_fd(fd) { m_buffer.reserve(buffer_size); }

  uint64_t position() const { return m_written + m_buffer.size(); }

  shell::status write(const void* data, size_t size) {
    if (m_buffer.size() + size > buffer_size) {
      if (auto r = flush(); !r) return r;
    }
    if (size >= buffer_size) return write_all(static_cast<const char*>(data), size);
    m_buffer.append(static_cast<const char*>(data), size);
    return {};
  }

  shell::status patch(uint64_t at, const std::string& bytes) {
    if (at >= m_written) {
      std::memcpy(m_buffer.data() + (at - m_written), bytes.data(), bytes.size());
      return {};
    }
    if (::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size()))
      return shell::fail(os_error_text(errno ? errno : EIO));
    return {};
  }

  shell::status flush() {
    auto r = write_all(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return r;
  }

 private:
  static constexpr size_t buffer_size = size_t{1} << 20;

  shell::status write_all(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(m_fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return shell::fail(os_error_text(errno));
      data += n;
      size -= static_cast<size_t>(n);
      m_written += static_cast<uint64_t>(n);
    }
    return {};
  }

  int m_fd;
  std::string m_buffer;
  uint64_t m_written = 0;
};

std::string local_header(const central_entry& e, uint16_t time, uint16_t date) {
  std::string h;
  put32(h, 0x04034b50);
  put16(h, 20);
  put16(h, e.flags);
  put16(h, 8);
  put16(h, time);
  put16(h, date);
  put32(h, e.crc);
  put32(h, static_cast<uint32_t>(e.compressed));
  put32(h, static_cast<uint32_t>(e.size));
  put16(h, static_cast<uint16_t>(e.name.size()));
  put16(h, 0);
  h += e.name;
  return h;
}

// Central directory and end records. Entries themselves never use ZIP64; only an archive whose
// directory lies past 4 GiB or that holds more than 65535 entries gets the ZIP64 end records.
std::string directory(const std::vector<central_entry>& entries, uint64_t start, uint16_t time, uint16_t date) {
  std::string d;
  for (const auto& e : entries) {
    bool far = e.offset >= max32;
    put32(d, 0x02014b50);
    put16(d, made_by);
    put16(d, far ? 45 : 20);
    put16(d, e.flags);
    put16(d, 8);
    put16(d, time);
    put16(d, date);
    put32(d, e.crc);
    put32(d, static_cast<uint32_t>(e.compressed));
    put32(d, static_cast<uint32_t>(e.size));
    put16(d, static_cast<uint16_t>(e.name.size()));
    put16(d, far ? 12 : 0);
    put16(d, 0);  // comment
    put16(d, 0);  // disk
    put16(d, 0);  // internal attributes
    put32(d, file_attributes);
    put32(d, far ? static_cast<uint32_t>(max32) : static_cast<uint32_t>(e.offset));
    d += e.name;
    if (far) {
      put16(d, 0x0001);
      put16(d, 8);
      put64(d, e.offset);
    }
  }
  uint64_t size = d.size(), count = entries.size();
  bool zip64 = count > 0xFFFF || start >= max32 || size >= max32;
  if (zip64) {
    uint64_t record = start + size;
    put32(d, 0x06064b50);
    put64(d, 44);
    put16(d, made_by);
    put16(d, 45);
    put32(d, 0);
    put32(d, 0);
    put64(d, count);
    put64(d, count);
    put64(d, size);
    put64(d, start);
    put32(d, 0x07064b50);
    put32(d, 0);
    put64(d, record);
    put32(d, 1);
  }
  put32(d, 0x06054b50);
  put16(d, 0);
  put16(d, 0);
  put16(d, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
  put16(d, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
  put32(d, zip64 ? static_cast<uint32_t>(max32) : static_cast<uint32_t>(size));
  put32(d, zip64 ? static_cast<uint32_t>(max32) : static_cast<uint32_t>(start));
  put16(d, 0);
  return d;
}

// Deflates the pieces on worker threads, at most `window` ahead of the writer, and hands them out in order.
class piece_pool {
 public:
  piece_pool(const std::vector<source_file>& files, const std::vector<piece>& pieces)
      : m_files(files), m_pieces(pieces) {
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    m_window = std::max<size_t>(4, std::size_t{n} * 3);
    m_slots.resize(m_window);
    for (unsigned i = 0; i < n; ++i) m_threads.emplace_back([this] { work(); });
  }

  ~piece_pool() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads) t.join();
  }

  // Waits for piece `i` (taken in order) and moves its result out.
  piece_out take(size_t i) {
    std::unique_lock lock(m_mutex);
    piece_out& slot = m_slots[i % m_window];
    m_cv.wait(lock, [&] { return slot.ready; });
    piece_out out = std::move(slot);
    slot = piece_out{};
    m_taken = i + 1;
    lock.unlock();
    m_cv.notify_all();
    return out;
  }

 private:
  void work() {
    // One compressor per thread, for every piece it takes.
    deflater d;
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_stop || (m_next < m_pieces.size() && m_next < m_taken + m_window); });
        if (m_stop) return;
        i = m_next++;
      }
      piece_out out;
      if (d.usable()) deflate_piece(d, m_files[m_pieces[i].file], m_pieces[i], out);
      else out.error = "deflate failed";
      out.ready = true;
      {
        std::lock_guard lock(m_mutex);
        m_slots[i % m_window] = std::move(out);
      }
      m_cv.notify_all();
    }
  }

  const std::vector<source_file>& m_files;
  const std::vector<piece>& m_pieces;
  std::vector<piece_out> m_slots;
  size_t m_window = 0, m_next = 0, m_taken = 0;
  bool m_stop = false;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::thread> m_threads;
};

shell::status write_archive(int fd, const std::vector<source_file>& files, const zip_progress& progress) {
  auto [time, date] = dos_time_now();
  std::vector<piece> pieces = plan(files);
  std::vector<central_entry> entries;
  entries.reserve(files.size());
  archive_file out(fd);
  std::optional<piece_pool> pool;
  if (!pieces.empty()) pool.emplace(files, pieces);

  for (size_t i = 0; i < pieces.size(); ++i) {
    const piece& p = pieces[i];
    piece_out result = pool->take(i);
    if (!result.error.empty()) return shell::fail(result.error);
    if (p.first) {
      const std::string& name = files[p.file].name;
      entries.push_back({name, static_cast<uint16_t>(ascii(name) ? 0 : 0x0800), 0, 0, 0, out.position()});
    }
    central_entry& e = entries.back();
    e.crc = p.first ? result.crc
                    : static_cast<uint32_t>(crc32_combine(e.crc, result.crc, static_cast<z_off_t>(result.read)));
    e.compressed += result.data.size();
    e.size += result.read;
    // A one-piece entry's header is final here; a longer one is patched after its last piece.
    if (p.first) {
      std::string header = local_header(e, time, date);
      if (auto r = out.write(header.data(), header.size()); !r) return r;
    }
    if (e.compressed > max32) return shell::fail("Large file option has not been set");
    if (auto r = out.write(result.data.data(), result.data.size()); !r) return r;
    if (p.last && !p.first) {
      std::string sizes;
      put32(sizes, e.crc);
      put32(sizes, static_cast<uint32_t>(e.compressed));
      put32(sizes, static_cast<uint32_t>(e.size));
      if (auto r = out.patch(e.offset + 14, sizes); !r) return r;
    }
    if (p.last && progress) progress(entries.size(), files.size());
  }
  pool.reset();
  std::string dir = directory(entries, out.position(), time, date);
  if (auto r = out.write(dir.data(), dir.size()); !r) return r;
  if (auto r = out.flush(); !r) return r;
  if (::fsync(fd) != 0) return shell::fail(os_error_text(errno));
  return {};
}

// Writes the archive beside the target and renames it into place when whole.
shell::result<std::string> write_zip(const std::vector<source_file>& files, const std::string& output_path,
                                     const zip_progress& progress, const shell::whole_file::record_fn& record) {
  if (output_path.empty()) return shell::fail(prefix + os_error_text(ENOENT));
  auto out = shell::whole_file::create(output_path, record);
  if (!out) return shell::fail(prefix + out.error_text());
  if (progress) progress(0, files.size());
  shell::status written = write_archive(out.value().fd(), files, progress);
  if (written) written = out.value().commit();
  if (!written) {
    out.value().discard();
    return shell::fail(prefix + written.error_text());
  }
  return output_path;
}

}  // namespace

shell::result<std::string> zip_folders(const std::vector<std::string>& folder_paths, const std::string& output_path,
                                       const std::string& base_path, const zip_progress& progress) {
  // The archive being replaced may lie in a packed folder: never pack it into itself.
  std::set<file_id> skip;
  struct stat st;
  if (!output_path.empty() && ::stat(output_path.c_str(), &st) == 0) skip.insert({st.st_dev, st.st_ino});

  // Everything is checked and listed before the output is touched.
  std::vector<source_file> files;
  walker walk(files, skip);
  for (const auto& folder : folder_paths) {
    auto name = relative_name(folder, base_path);
    if (!name) return shell::fail(prefix + "folder " + folder + " does not lie under " + base_path);
    if (auto r = walk.add_folder(folder, *name); !r) return shell::fail(prefix + r.error_text());
  }

  return write_zip(files, output_path, progress, {});
}

shell::result<std::string> zip_files(const std::vector<zip_item>& entries, const std::string& output_path,
                                     const zip_progress& progress, const shell::whole_file::record_fn& record) {
  std::vector<source_file> files;
  for (const auto& e : entries) {
    struct stat st;
    if (::stat(e.path.c_str(), &st) != 0) return shell::fail(prefix + e.path + ": " + os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return shell::fail(prefix + e.path + " is not a file");
    if (e.name.empty() || !valid_utf8(e.name)) return shell::fail(prefix + "file name is not valid Unicode: " + e.path);
    if (static_cast<uint64_t>(st.st_size) > max32) return shell::fail(prefix + "Large file option has not been set");
    files.push_back({e.name, e.path, static_cast<uint64_t>(st.st_size)});
  }
  return write_zip(files, output_path, progress, record);
}

}  // namespace varno
