#include "data_folder_check.h"

#include <cstdio>
#include <string>

#include "data/paths.h"
#include "desktop/notices.h"

namespace varno {

bool data_folder_writable(const std::filesystem::path& app_data) {
  for (;;) {
    const std::string problem = shell::folder_write_problem(app_data);
    if (problem.empty()) return true;
    std::fprintf(stderr, "the data folder %s cannot be written: %s\n", app_data.c_str(), problem.c_str());
    // Reading alone is no sound start: the database, the stores and the log are written from the
    // first page on. The teacher frees the folder and tries again, or leaves.
    auto choice = shell::ask_retry_or_quit(
        {"VARNO tidak dapat dimulai", "Folder data VARNO tidak dapat ditulisi.",
         "VARNO menyimpan kelas, materi, dan catatannya di folder\n" + app_data.string() +
             "\n\nFolder itu tidak dapat ditulisi (" + problem +
             "). Tanpa itu VARNO tidak dapat berjalan dengan aman. Pastikan folder dapat ditulisi (misalnya "
             "disk tidak penuh dan tidak hanya-baca), lalu pilih \"Coba lagi\", atau pilih \"Keluar\"."});
    if (choice == shell::notice_choice::quit) return false;
  }
}

}  // namespace varno
