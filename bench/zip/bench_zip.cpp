// Times one packing or unpacking by the host's archive commands.
//   bench_zip pack FOLDER BASE OUT.zip
//   bench_zip unpack IN.zip OUT_DIR
#include <chrono>
#include <cstdio>
#include <cstring>

#include "unzip.h"
#include "zip_writer.h"

int main(int argc, char** argv) {
  auto start = std::chrono::steady_clock::now();
  std::string error;
  if (argc == 5 && std::strcmp(argv[1], "pack") == 0) {
    auto r = varno::zip_folders({argv[2]}, argv[4], argv[3]);
    if (!r) error = r.error_text();
  } else if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) {
    auto r = varno::extract_zip_to_target_dir(argv[2], argv[3]);
    if (!r) error = r.error_text();
  } else {
    std::fprintf(stderr, "usage: bench_zip pack FOLDER BASE OUT | unpack ZIP OUT\n");
    return 2;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
