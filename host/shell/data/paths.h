// Well-known folders of the user, Linux conventions (XDG). Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace varno::shell {

// $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
std::filesystem::path app_data_dir(const std::string& identifier);
std::filesystem::path documents_dir();
std::filesystem::path downloads_dir();
std::filesystem::path home_dir();

}  // namespace varno::shell
