#include "paths.h"

#include <glib.h>

namespace varno::shell {

std::filesystem::path app_data_dir(const std::string& identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

namespace {
std::filesystem::path special_or(GUserDirectory dir, const char* fallback) {
  const char* p = g_get_user_special_dir(dir);
  if (p && *p) return p;
  return home_dir() / fallback;
}
}  // namespace

std::filesystem::path documents_dir() { return special_or(G_USER_DIRECTORY_DOCUMENTS, "Documents"); }
std::filesystem::path downloads_dir() { return special_or(G_USER_DIRECTORY_DOWNLOAD, "Downloads"); }
std::filesystem::path home_dir() { return g_get_home_dir(); }

}  // namespace varno::shell
