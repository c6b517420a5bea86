// Hand-built ZIP archives for the archive tests, with any name, flags and method (temporary
// folders and files come from the host tests' kit).
#pragma once

#include <bzlib.h>
#include <stdlib.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace varno::testing {

namespace fs = std::filesystem;

using test::read_text;
using test::temp_dir;
using test::write_text;

// Unscoped, so a value converts to the uint16_t of zip_entry::method without a cast, and a test
// may also set a number that is not listed here.
enum method : uint16_t { stored = 0, deflated = 8, bzip2 = 12, zstd = 93 };

struct zip_entry {
  std::string name;  // raw bytes
  std::string data;  // uncompressed
  uint16_t method = deflated;
  uint16_t flags = 0;           // 0x0800: UTF-8 name, 0x0001: encrypted
  std::optional<uint32_t> crc;  // to record a wrong one
  // The upper 16 bits hold the Unix mode, here a regular file with rw-r--r--. They are read that
  // way because build_zip names Unix as the making system.
  uint32_t external = 0100644u << 16;
  std::optional<uint32_t> declared;  // uncompressed size to record instead of the real one
};

inline std::string compress(const std::string& data, uint16_t m) {
  switch (m) {
    case deflated: {
      // Negative window bits give raw deflate data without the zlib header and trailer, which is
      // the form a ZIP entry holds.
      z_stream z{};
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      // Room for the worst case, so that the single Z_FINISH call below can end the stream;
      // total_out then gives the real length.
      std::string out(deflateBound(&z, data.size()) + 16, '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      z.avail_in = static_cast<uInt>(data.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      out.resize(z.total_out);
      deflateEnd(&z);
      return out;
    }
    case bzip2: {
      std::string out(data.size() + data.size() / 100 + 700, '\0');
      unsigned size = static_cast<unsigned>(out.size());
      BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.data()), static_cast<unsigned>(data.size()), 9,
                               0, 0);
      out.resize(size);
      return out;
    }
    case zstd: {
      std::string out(ZSTD_compressBound(data.size()), '\0');
      out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
      return out;
    }
    // Stored data and unknown methods pass through unchanged, so an unknown number still gets a
    // well-formed entry around it.
    default: return data;
  }
}

// Low byte first, as ZIP wants: put32 of 0x04034b50 yields the bytes "PK", 3, 4.
inline void put16(std::string& b, uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A whole archive: local headers, data, central directory, end record.
inline std::string build_zip(const std::vector<zip_entry>& entries) {
  std::string out, dir;
  for (const auto& e : entries) {
    std::string packed = compress(e.data, e.method);
    uint32_t crc = e.crc.value_or(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
    // Taken before the local header is appended, because the central directory must point at that
    // header's first byte.
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint16_t version = e.method == zstd ? 63 : e.method == bzip2 ? 46 : 20;
    // The run of fields that both headers share, from the version needed to the extra-field
    // length. Writing it once keeps the two copies equal, wrong CRC or declared size included.
    auto common = [&](std::string& h) {
      put16(h, version);
      put16(h, e.flags);
      put16(h, e.method);
      put16(h, 0);                         // time
      // DOS date: years since 1980 from bit 9, the month from bit 5, then the day, so 44 stands
      // for 2024.
      put16(h, (44 << 9) | (1 << 5) | 1);  // 2024-01-01
      put32(h, crc);
      put32(h, static_cast<uint32_t>(packed.size()));
      put32(h, e.declared.value_or(static_cast<uint32_t>(e.data.size())));
      put16(h, static_cast<uint32_t>(e.name.size()));
      put16(h, 0);
    };
    put32(out, 0x04034b50);
    common(out);
    out += e.name;
    out += packed;
    put32(dir, 0x02014b50);
    put16(dir, (3 << 8) | 63);
    common(dir);
    put16(dir, 0);
    put16(dir, 0);
    put16(dir, 0);
    put32(dir, e.external);
    put32(dir, offset);
    dir += e.name;
  }
  uint32_t start = static_cast<uint32_t>(out.size());
  out += dir;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(dir.size()));
  put32(out, start);
  put16(out, 0);
  return out;
}

}  // namespace varno::testing
