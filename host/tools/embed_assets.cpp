// Build tool: compresses every file of the web build output with Brotli and writes the asset table
// (assets_table.cpp) and the bytes (assets_blob.S, via .incbin). Files are rewritten only when
// their content changes, so an unchanged web build does not relink the host.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as on disk, which both the compression and the comparison in
// write_if_changed rely on. A file that cannot be opened reads as empty.
static std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Equal content leaves the file and its modification time untouched, which is what keeps a build
// from redoing the steps after it.
static void write_if_changed(const fs::path& p, const std::string& content) {
  std::error_code ec;
  if (fs::exists(p, ec) && read_all(p) == content) return;
  std::ofstream(p, std::ios::binary) << content;
}

static std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    // Octal escapes always get three digits, the most C++ reads, so a digit that follows stays
    // separate: byte 0xC3 before "1" becomes \3031. The unsigned loop variable keeps such bytes at
    // 195 rather than negative.
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: varno-embed <web-dist> <out-dir>\n";
    return 2;
  }
  fs::path dist = argv[1], out = argv[2];
  if (!fs::exists(dist / "index.html")) {
    std::cerr << "varno-embed: " << dist << " has no index.html; build the web application first\n";
    return 1;
  }
  fs::create_directories(out / "blobs");
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(dist))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no fixed order, and the index names both the blob file and its symbol,
  // so unsorted files could swap numbers between runs and be rewritten.
  std::sort(files.begin(), files.end());

  std::ostringstream table, blob;
  table << "#include \"serving/assets.h\"\n\nnamespace {\n";
  blob << "  .section .rodata\n";
  std::ostringstream entries;
  std::size_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string raw = read_all(files[i]);
    size_t max = BrotliEncoderMaxCompressedSize(raw.size());
    std::string packed(max ? max : raw.size() + 64, '\0');
    // Goes in as the buffer's capacity and comes back as the compressed length, to which the
    // buffer is then cut.
    size_t packed_size = packed.size();
    if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &packed_size,
                               reinterpret_cast<uint8_t*>(packed.data()))) {
      std::cerr << "varno-embed: cannot compress " << files[i] << "\n";
      return 1;
    }
    packed.resize(packed_size);
    for (unsigned char c : packed) hash = (hash ^ c) * 1099511628211ull;
    fs::path blob_file = out / "blobs" / (std::to_string(i) + ".br");
    write_if_changed(blob_file, packed);
    // The path below the web folder with forward slashes: js/app.js gets the key /js/app.js.
    std::string key = "/" + fs::relative(files[i], dist).generic_string();
    blob << "  .global varno_asset_" << i << "\n  .balign 16\nvarno_asset_" << i << ":\n  .incbin \""
         << blob_file.string() << "\"\n";
    table << "extern \"C\" const unsigned char varno_asset_" << i << "[];\n";
    // Collected apart from the table, because the extern declarations must all come before the
    // array that uses them.
    entries << "    {" << c_string(key) << ", varno_asset_" << i << ", " << packed.size() << ", " << raw.size()
            << "},\n";
  }
  // The assembly text names only blob paths, so the hash in its last line makes it differ when
  // just the bytes change. The note section tells the linker that no executable stack is needed.
  blob << "  .section .note.GNU-stack,\"\",@progbits\n# content " << hash << "\n";
  table << "const varno::shell::embedded_asset table[] = {\n"
        << entries.str() << "};\n}  // namespace\n\n"
        << "std::span<const varno::shell::embedded_asset> varno::shell::embedded_assets() { return table; }\n";
  write_if_changed(out / "assets_table.cpp", table.str());
  write_if_changed(out / "assets_blob.S", blob.str());
  std::cout << "embedded " << files.size() << " web assets\n";
  return 0;
}
