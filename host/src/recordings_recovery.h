// Rebuilding the recordings list ("user_local_screen_record") when its file is found damaged.
//
// The entries of the damaged text that are whole recording records are kept; every recording file
// of the recordings folder that none of them names is listed again, named after its file's time.
// The notice tells the page how many came from each: {"from_list": n, "from_folder": m}.
#pragma once

#include <filesystem>
#include <string_view>

#include "data/store_bridge.h"

namespace varno {

inline constexpr const char* recordings_store_file = "user_local_screen_record.dat";

shell::store_recovery recover_recordings(const std::filesystem::path& app_data, std::string_view damaged_text);

}  // namespace varno
