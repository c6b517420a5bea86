// Well-known folders of the user, Linux conventions (XDG). Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace varno::shell {

// $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
std::filesystem::path app_data_dir(const std::string& identifier);
// Makes `folder` when missing and writes (then removes) a small file in it: empty when the app can
// write there, else why not (a read-only disk, no permission), in the system's words.
std::string folder_write_problem(const std::filesystem::path& folder);
// The user's documents and downloads folders. A folder named there that may not be a base of the
// page's file scope (see is_scope_base) gives way to "Documents" or "Downloads" inside the home
// folder, made when missing; empty when that cannot be had either.
std::filesystem::path documents_dir();
std::filesystem::path downloads_dir();
std::filesystem::path home_dir();

// False for the home folder, a folder above it (the root among them) and a system folder (one of
// the operating system's own top-level folders or anything inside one, unless inside the home
// folder): none of them may hold everything the page can write. Both paths absolute, links resolved.
bool is_scope_base(const std::filesystem::path& folder, const std::filesystem::path& home);

// `answer` (a folder the desktop names, may be empty) when it is a scope base; else `fallback`
// inside the home folder, created when missing; empty when neither will do.
std::filesystem::path user_folder(const std::string& answer, const std::filesystem::path& home, const char* fallback);

}  // namespace varno::shell
