// The embedded configuration record: package, windows, content security policy, scopes.
#pragma once

#include <filesystem>
#include <string>

#include "desktop/application.h"

namespace varno {

inline constexpr const char* product_name = "VARNO";
inline constexpr const char* app_version = VARNO_VERSION;
// Names the application data folder ($XDG_DATA_HOME/<identifier>).
inline constexpr const char* app_identifier = "id.varno.desktop";

// The pages' content security policy; `media_origin` is the loopback media endpoint of this run.
std::string content_security_policy(const std::string& media_origin);

// The policy of an unpacked book's pages; "{origin}" stands for the book's own asset host.
std::string book_content_security_policy();

shell::app_config make_app_config(const std::filesystem::path& app_data, const std::string& media_origin);

}  // namespace varno
