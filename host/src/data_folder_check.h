// The start's first look at the data folder: the app cannot run where it cannot write.
#pragma once

#include <filesystem>

namespace varno {

// Whether the data folder can be written; when it cannot, a native window says so and offers a
// new try or the way out. False: the teacher chose to quit. Window thread, before the windows.
bool data_folder_writable(const std::filesystem::path& app_data);

}  // namespace varno
