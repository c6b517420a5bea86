// The ZIP reader under extraction: entries in central-directory order with their raw names, and
// their data with the CRC-32 checked (over libzip; Zstandard entries decompressed by libzstd).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace varno {

class zip_reader {
 public:
  // Nothing when the file is not a readable ZIP archive.
  static std::unique_ptr<zip_reader> open(const std::string& path);
  ~zip_reader();
  zip_reader(const zip_reader&) = delete;
  zip_reader& operator=(const zip_reader&) = delete;

  size_t size() const;
  std::optional<std::string> raw_name(size_t index) const;

  // Checks that entry `index` can be read (stored, Deflate, bzip2 or Zstandard, not encrypted)
  // before anything is written.
  bool readable(size_t index) const;

  // The uncompressed size the archive declares for entry `index`.
  std::optional<std::uint64_t> declared_size(size_t index) const;

  // Writes the entry's uncompressed data to `fd`; false on damaged data, a CRC-32 mismatch, data
  // longer than the declared size (nothing past that size is written) or a write error.
  bool copy(size_t index, int fd) const;

 private:
  struct handle;
  explicit zip_reader(handle* h);
  handle* m_handle;
};

}  // namespace varno
