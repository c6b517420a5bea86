// libFuzzer target for archive extraction: any input either unpacks or is refused, never crashes,
// and never writes outside the target folder or leaves a link behind.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "unzip.h"

namespace fs = std::filesystem;

namespace {

// One folder per run of the fuzzer, removed at exit.
struct sandbox_dir {
  fs::path path;
  sandbox_dir() {
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/varno-fuzz-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  ~sandbox_dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& sandbox() {
  static sandbox_dir dir;
  return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::path dir = sandbox(), archive = dir / "in.zip", out = dir / "out";
  {
    std::ofstream f(archive, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)varno::extract_zip_to_target_dir(archive.string(), out.string());

  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path() != archive && e.path() != out) {
      std::fprintf(stderr, "written outside the target: %s\n", e.path().c_str());
      abort();
    }
  }
  if (fs::exists(out)) {
    for (const auto& e : fs::recursive_directory_iterator(out)) {
      if (e.is_symlink()) {
        std::fprintf(stderr, "link created: %s\n", e.path().c_str());
        abort();
      }
    }
    fs::remove_all(out);
  }
  return 0;
}
