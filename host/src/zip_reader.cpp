/*
 * Opens an archive with libzip and streams single entries to a file descriptor. copy() repeats the
 * readable() check, then takes one of two paths: libzip decompresses stored, Deflate and bzip2
 * entries, while Zstandard entries are fetched as raw bytes and decompressed and checked here.
 * Both paths hold the output to the declared size, yet a failure midway leaves the bytes already
 * written in `fd`. Plain copies share the handle's buffer, so they must not overlap on one reader.
 */
#include "zip_reader.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace varno {

namespace {

constexpr zip_uint16_t method_zstd = 93;  // libzip of this generation reads it only as raw bytes

struct entry_closer {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct zstd_closer {
  void operator()(ZSTD_DStream* d) const { ZSTD_freeDStream(d); }
};

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // Zero counts as failure too; retrying it could loop forever.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// libzip checks the CRC-32 when the end of the data is read. Data that runs past the declared size
// is refused before any byte beyond it is written.
bool copy_plain(zip_file_t* file, int fd, std::vector<char>& buffer, uint64_t declared) {
  uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) return total == declared;
    // `total` never exceeds `declared`, so the subtraction cannot wrap: with 10 declared and 8
    // written, a read of 3 is refused.
    if (static_cast<uint64_t>(n) > declared - total) return false;
    total += static_cast<uint64_t>(n);
    if (!write_all(fd, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

class zstd_copy {
 public:
  zstd_copy(const zip_stat_t& st, int fd) : m_st(st), m_fd(fd), m_out(ZSTD_DStreamOutSize()) {}

  bool run(zip_file_t* file) {
    std::unique_ptr<ZSTD_DStream, zstd_closer> z(ZSTD_createDStream());
    if (!z || ZSTD_isError(ZSTD_initDStream(z.get()))) return false;
    std::vector<char> in(ZSTD_DStreamInSize());
    for (;;) {
      zip_int64_t n = zip_fread(file, in.data(), in.size());
      if (n < 0) return false;
      if (n == 0) break;
      ZSTD_inBuffer input{in.data(), static_cast<size_t>(n), 0};
      // A block is done once its input is used up and the output was not filled.
      for (;;) {
        ZSTD_outBuffer output{m_out.data(), m_out.size(), 0};
        m_last = ZSTD_decompressStream(z.get(), &output, &input);
        if (ZSTD_isError(m_last) || !take(output.pos)) return false;
        if (input.pos == input.size && output.pos < output.size) break;
      }
    }
    // libzip does not check the CRC of raw compressed reads, so the end of the frame, the length
    // and the CRC-32 are all compared here.
    return m_last == 0 && m_total == m_st.size && static_cast<uint32_t>(m_crc) == m_st.crc;
  }

 private:
  bool take(size_t n) {
    if (n > m_st.size - m_total) return false;  // longer than declared: nothing past it is written
    m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(m_out.data()), static_cast<uInt>(n));
    m_total += n;
    return write_all(m_fd, m_out.data(), n);
  }

  // Refers to the caller's stat, which must outlive this object; copy() runs it as a temporary
  // within one statement.
  const zip_stat_t& m_st;
  int m_fd;
  std::vector<char> m_out;
  uLong m_crc = crc32(0, nullptr, 0);
  uint64_t m_total = 0;
  // zstd returns 0 once a frame is fully decoded and flushed. Starting at 1 makes an entry without
  // any compressed bytes fail rather than pass as complete.
  size_t m_last = 1;
};

}  // namespace

struct zip_reader::handle {
  zip_t* archive;
  std::vector<char> buffer = std::vector<char>(size_t{1} << 18);  // shared by every entry's copy
};

zip_reader::zip_reader(handle* h) : m_handle(h) {}

zip_reader::~zip_reader() {
  // Closes the archive without writing anything back to it.
  zip_discard(m_handle->archive);
  delete m_handle;
}

std::unique_ptr<zip_reader> zip_reader::open(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return nullptr;
  return std::unique_ptr<zip_reader>(new zip_reader(new handle{archive}));
}

size_t zip_reader::size() const {
  zip_int64_t n = zip_get_num_entries(m_handle->archive, 0);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

std::optional<std::string> zip_reader::raw_name(size_t index) const {
  // Asks for the bytes as stored, without libzip's own guess at the encoding. The pointer belongs
  // to libzip, so the name is copied out.
  const char* name = zip_get_name(m_handle->archive, index, ZIP_FL_ENC_RAW);
  if (!name) return std::nullopt;
  return std::string(name);
}

bool zip_reader::readable(size_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(m_handle->archive, index, 0, &st) != 0) return false;
  constexpr zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC | ZIP_STAT_SIZE;
  // `valid` tells which fields libzip filled in; the size and CRC must be known because copy()
  // checks against them.
  if ((st.valid & needed) != needed || st.encryption_method != ZIP_EM_NONE) return false;
  return st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_BZIP2 ||
         st.comp_method == method_zstd;
}

bool zip_reader::copy(size_t index, int fd) const {
  if (!readable(index)) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(m_handle->archive, index, 0, &st) != 0) return false;
  bool zstd = st.comp_method == method_zstd;
  std::unique_ptr<zip_file_t, entry_closer> file(
      zip_fopen_index(m_handle->archive, index, zstd ? ZIP_FL_COMPRESSED : 0));
  if (!file) return false;
  return zstd ? zstd_copy(st, fd).run(file.get()) : copy_plain(file.get(), fd, m_handle->buffer, st.size);
}

std::optional<std::uint64_t> zip_reader::declared_size(size_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(m_handle->archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  return static_cast<std::uint64_t>(st.size);
}

}  // namespace varno
