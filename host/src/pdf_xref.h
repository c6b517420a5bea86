// Where a PDF's objects lie, read from its cross-reference sections before any PDF library sees
// the file: a hostile file can list millions of objects in a few kilobytes, and a library that
// builds its table from such a list grows by gigabytes. The sections are read here with bounds on
// what they may list and inflate; a file past them is refused as absurd.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varno {

// The start of every error text that says a document is absurd (not merely unreadable): a viewer
// that hears it does not hand the document to its own parser.
inline constexpr std::string_view absurd_pdf_prefix = "absurd document: ";

// Thrown where a file is found absurd; its text begins with `absurd_pdf_prefix`.
class absurd_pdf : public std::runtime_error {
 public:
  explicit absurd_pdf(const std::string& why) : std::runtime_error(std::string(absurd_pdf_prefix) + why) {}
};

// How many objects a file may list: a real document spends more than a few bytes on each object.
std::uint64_t max_xref_entries(std::uint64_t file_size);

// How far a stream of `compressed` bytes may inflate before the file counts as absurd.
std::uint64_t max_inflated_bytes(std::uint64_t compressed);

// The places of the objects, compact: sorted by object number, the newest section's entry kept.
struct xref_places {
  std::vector<std::pair<int, std::uint64_t>> in_file;  // object → its offset
  std::vector<std::pair<int, int>> in_stream;          // object → the object stream holding it
  std::vector<std::uint64_t> offsets;                  // every offset of `in_file`, ascending
  std::uint64_t listed = 0;                            // entries listed over all sections

  std::optional<std::uint64_t> offset_of(int obj) const;
  std::optional<int> stream_of(int obj) const;
};

// Reads the sections from the last `startxref` back along /Prev and /XRefStm. Throws `absurd_pdf`
// for a file past the bounds and std::runtime_error for one whose sections cannot be read.
xref_places read_xref_places(const std::string& path, std::uint64_t file_size);

// The inflated size of object stream `stream`, measured without keeping its data, before a library
// parses every object in it. Throws `absurd_pdf` when it inflates past the bounds, and
// std::runtime_error when it cannot be measured.
std::uint64_t object_stream_size(const std::string& path, std::uint64_t file_size, const xref_places& places,
                                 int stream);

}  // namespace varno
