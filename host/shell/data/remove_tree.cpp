/*
 * Deletes a tree with an explicit loop instead of recursion, working through descriptors relative
 * to the folder in hand. Each pass unlinks the non-folders it meets and descends into the first
 * subfolder found. A pass that meets no subfolder steps back to the parent and removes the folder
 * just left, then lists that parent afresh.
 */
#include "remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bridge/os_support.h"

namespace varno::shell {

namespace {

status failed(const std::filesystem::path& root, const std::string& what) {
  return fail("cannot remove " + root.string() + ": " + what + ": " + errno_text(errno));
}

// O_NOFOLLOW makes the open fail if a folder was swapped for a link after it was looked at.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

status remove_tree(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? status{} : failed(path, "cannot look at it");
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 || errno == ENOENT ? status{} : failed(path, "unlink");

  // Down one folder at a time, holding only the current one open; the names on the way down lead
  // back up through "..".
  int current = ::open(path.c_str(), folder_flags);
  if (current < 0) return failed(path, "cannot open it");
  std::vector<std::string> down;
  for (;;) {
    // closedir closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // `current` stays usable for openat afterwards.
    int listing = ::dup(current);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
      if (listing >= 0) ::close(listing);
      ::close(current);
      return failed(path, "cannot list a folder in it");
    }
    std::string into;
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat item;
      // An entry that cannot be examined is skipped; if it is still there, removing its folder
      // fails later as not empty.
      if (::fstatat(current, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(item.st_mode)) {
        into = name;
        break;
      }
      if (::unlinkat(current, name.c_str(), 0) != 0 && errno != ENOENT) {
        ::closedir(dir);
        ::close(current);
        return failed(path, "cannot remove " + name);
      }
    }
    ::closedir(dir);
    if (!into.empty()) {
      int child = ::openat(current, into.c_str(), folder_flags);
      if (child < 0) {
        ::close(current);
        return failed(path, "cannot open the folder " + into);
      }
      ::close(current);
      current = child;
      // For root/a/b this holds {a, b}: b is removed from a, then a from root, and an empty list
      // means root itself is next.
      down.push_back(std::move(into));
      continue;
    }
    // The current folder is empty now: up, and remove it.
    if (down.empty()) {
      ::close(current);
      if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return failed(path, "rmdir");
      return {};
    }
    int parent = ::openat(current, "..", folder_flags);
    ::close(current);
    if (parent < 0) return failed(path, "cannot go back up");
    if (::unlinkat(parent, down.back().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      ::close(parent);
      return failed(path, "cannot remove the folder " + down.back());
    }
    down.pop_back();
    current = parent;
  }
}

}  // namespace varno::shell
