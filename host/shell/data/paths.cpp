/*
 * Finds the user's folders through GLib and decides which folders may be a base for file access.
 * For documents and downloads, special_or hands GLib's answer to user_folder, which takes it only
 * if is_scope_base accepts it and otherwise tries a folder under home. An empty path from
 * user_folder means that neither will do.
 */
#include "paths.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <string_view>
#include <system_error>

#include "bridge/access_checks.h"
#include "bridge/os_support.h"
#include "file_access.h"

namespace varno::shell {

namespace fs = std::filesystem;

std::filesystem::path app_data_dir(const std::string& identifier) {
  return fs::path(g_get_user_data_dir()) / identifier;
}

namespace {

// The size must equal the number of entries: a larger one would add empty names to the loop in
// is_scope_base.
constexpr std::array<std::string_view, 17> system_folders = {"/bin",   "/boot",   "/dev", "/etc",  "/lib",  "/lib32",
                                                             "/lib64", "/libx32", "/opt", "/proc", "/root", "/run",
                                                             "/sbin",  "/srv",    "/sys", "/usr",  "/var"};

}  // namespace

bool is_scope_base(const fs::path& folder, const fs::path& home) {
  if (!folder.is_absolute() || folder.empty()) return false;
  const fs::path f = resolved_or_normal(folder);
  const fs::path h = resolved_or_normal(home);
  if (path_within(h, f)) return false;                       // the home folder or above it, the root too
  // Must precede the system list: with the home /root, /root/Documents is accepted here although
  // /root is listed. A home of "/" would contain everything, hence the exception.
  if (path_within(f, h) && h != h.root_path()) return true;  // inside the home folder, wherever it is
  for (auto system : system_folders)
    if (path_within(f, fs::path(system))) return false;
  return true;
}

fs::path user_folder(const std::string& answer, const fs::path& home, const char* fallback) {
  if (!answer.empty() && is_scope_base(answer, home)) return answer;
  if (home.empty() || !home.is_absolute()) return {};
  fs::path own = home / fallback;
  std::error_code ec;
  fs::create_directories(own, ec);
  // Tested after creation, because the name may already be a link, which is_scope_base follows to
  // the real folder.
  if (ec || !fs::is_directory(own, ec) || !is_scope_base(own, home)) return {};
  return own;
}

namespace {
fs::path special_or(GUserDirectory dir, const char* fallback) {
  const char* p = g_get_user_special_dir(dir);
  // A std::string must not be built from null, so a missing answer becomes empty and selects the
  // fallback.
  return user_folder(p ? p : "", home_dir(), fallback);
}
}  // namespace

std::filesystem::path documents_dir() { return special_or(G_USER_DIRECTORY_DOCUMENTS, "Documents"); }
std::filesystem::path downloads_dir() { return special_or(G_USER_DIRECTORY_DOWNLOAD, "Downloads"); }
std::filesystem::path home_dir() { return g_get_home_dir(); }

// An empty text means success. The probe writes real bytes, since a full disk can allow the new
// file but not its content.
std::string folder_write_problem(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  const fs::path probe = folder / (".write-check-" + std::to_string(::getpid()));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno_text(errno);
  const bool written = ::write(fd, "ok", 2) == 2;
  // Saved before close and unlink, which may overwrite errno.
  const int write_errno = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return written ? "" : errno_text(write_errno);
}

}  // namespace varno::shell
