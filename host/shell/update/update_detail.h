// Helpers shared by the update units (version, signature, install, flow). Not part of the API.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/os_support.h"
#include "bridge/result.h"

namespace varno::shell::update_detail {

inline constexpr const char* log_target = "updater";

std::vector<std::string_view> split(std::string_view s, char sep);
inline bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A private work folder beside the install directory, so the swap is a rename on one file system.
result<std::filesystem::path> make_work_dir(const std::filesystem::path& install_dir);
void remove_quietly(const std::filesystem::path& p);

}  // namespace varno::shell::update_detail
