// Linux bundle install: unpack a signed .tar.gz beside the installed folder and swap it in.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "bridge/log.h"
#include "update_detail.h"
#include "updater.h"

// POSIX leaves this declaration to the program; spawn_detached passes the environment on through
// it.
extern char** environ;

namespace varno::shell {

namespace fs = std::filesystem;

namespace update_detail {

// For "/opt/app" the template is "/opt/.app.update-XXXXXX". mkdtemp replaces the X's in the string
// itself and creates the folder with mode 0700, so the string afterwards holds the real name.
result<fs::path> make_work_dir(const fs::path& install_dir) {
  std::string tmpl = (install_dir.parent_path() / ("." + install_dir.filename().string() + ".update-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return fail("cannot write beside " + install_dir.string() + ": " + errno_text(errno));
  return fs::path(tmpl);
}

// A failed removal is only logged, so cleaning up does not change the outcome that the caller
// reports.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) log_warn(log_target, "cannot remove " + p.string() + ": " + ec.message());
}

}  // namespace update_detail

namespace {

using namespace update_detail;

// Freeing a libarchive handle also closes it, so every early return in unpack_bundle releases both
// handles.
struct archive_read_deleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct archive_write_deleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// The entry's path inside the bundle, or nothing for the bundle's root itself.
result<std::optional<fs::path>> bundle_path(const char* name) {
  if (!name || !*name) return fail("an entry of the update has no name");
  // Normalising moves any ".." that is left to the front, so testing the first element is enough:
  // "a/../lib/x" becomes "lib/x" and passes, "a/../../x" becomes "../x" and is refused.
  fs::path p = fs::path(name).lexically_normal();
  if (p.is_absolute()) return fail(std::string("an entry of the update has an absolute path: ") + name);
  if (p.empty() || p == ".") return std::optional<fs::path>{};
  if (*p.begin() == "..") return fail(std::string("an entry of the update leaves its folder: ") + name);
  return std::optional<fs::path>{p};
}

// Copies each entry from the reader to the disk writer with its path rewritten to lie below
// `into`. The first error ends the run and leaves what was written so far; install_bundle removes
// it with the work folder.
status unpack_bundle(const fs::path& package, const fs::path& into) {
  std::unique_ptr<archive, archive_read_deleter> in(archive_read_new());
  std::unique_ptr<archive, archive_write_deleter> out(archive_write_disk_new());
  if (!in || !out) return fail("cannot unpack the update");
  archive_read_support_filter_all(in.get());
  archive_read_support_format_tar(in.get());
  // The writer refuses to extract through a symbolic link or along "..". The option that refuses
  // absolute paths cannot be added, because the rewritten targets are absolute themselves.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_filename(in.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
    return fail(std::string("cannot open the update: ") + archive_error_string(in.get()));
  size_t entries = 0;
  while (true) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(in.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // Anything but ARCHIVE_OK counts as damage, libarchive's warnings included.
    if (rc != ARCHIVE_OK) return fail(std::string("the update is damaged: ") + archive_error_string(in.get()));
    auto rel = bundle_path(archive_entry_pathname(entry));
    if (!rel) return fail(rel.error_text());
    // A hard link names a second path, which bundle_path has not checked, so such entries are
    // refused together with devices, pipes and sockets.
    auto type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK))
      return fail(std::string("the update holds an unsupported entry: ") + archive_entry_pathname(entry));
    // The bundle's root ("./") already exists as the staging folder. Extracting it would apply the
    // archived mode, while install_bundle sets that mode itself; it does not count as an entry
    // either.
    if (!rel.value()) continue;
    const std::string target = (into / *rel.value()).string();
    archive_entry_set_pathname(entry, target.c_str());
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
      return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    // Blocks carry their own offset, so holes in sparse files are kept. Entries without data reach
    // ARCHIVE_EOF at once.
    while ((rc = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    }
    if (rc != ARCHIVE_EOF) return fail(std::string("the update is damaged: ") + archive_error_string(in.get()));
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
      return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    ++entries;
  }
  // The writer sets the final modes and times of folders only on close, so errors can still show
  // up here.
  if (archive_write_close(out.get()) != ARCHIVE_OK)
    return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
  if (entries == 0) return fail("the update is empty");
  return {};
}

}  // namespace

// A blank mark is valid and leaves the fields as bundle_mark sets them; unknown fields are
// ignored. check_bundle_release is stricter and wants a version.
result<bundle_mark> read_bundle_mark(const fs::path& bundle_dir) {
  std::ifstream in(bundle_dir / bundle_marker, std::ios::binary);
  if (!in) return fail("the update is not an application bundle");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bundle_mark mark;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return mark;
  // With exceptions off, broken JSON yields a discarded value. That is not an object, so it ends
  // in the same error as a wrong type.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return fail("the bundle mark is not a JSON object");
  for (auto [name, field] : {std::pair{"version", &mark.version}, std::pair{"target", &mark.target},
                             std::pair{"arch", &mark.arch}, std::pair{"program", &mark.program}}) {
    auto it = doc.find(name);
    if (it == doc.end()) continue;
    if (!it->is_string()) return fail(std::string("the bundle mark's ") + name + " is not a text");
    *field = it->get<std::string>();
  }
  return mark;
}

// Compares what the bundle says about itself with what was offered. The version must equal the
// offered text exactly and also be newer than the running one: with 1.4.0 running, a bundle of
// 1.4.0 is refused even if 1.4.0 was offered.
status check_bundle_release(const fs::path& bundle_dir, const std::string& offered, const std::string& running,
                            const std::string& target, const std::string& arch) {
  auto mark = read_bundle_mark(bundle_dir);
  if (!mark) return fail(mark.error_text());
  const auto& m = mark.value();
  if (m.version.empty()) return fail("the update does not say which version it holds");
  if (m.version != offered) return fail("the update holds version " + m.version + ", not the offered " + offered);
  auto order = compare_versions(m.version, running);
  // An empty result, for versions that have no order, is refused like an older version.
  if (!order || *order <= 0)
    return fail("the update holds version " + m.version + ", which is not newer than the running " + running);
  if (m.target != target || m.arch != arch)
    return fail("the update is built for " + m.target + "-" + m.arch + ", not for " + target + "-" + arch);
  return {};
}

// Unpacks into a work folder, tests the result there and swaps it in last, so a failure before the
// swap leaves the installed folder as it was. The package's signature is not looked at here: the
// caller has to verify it first.
status install_bundle(const fs::path& package, const fs::path& install_dir, const fs::path& executable,
                      const std::function<status(const fs::path& unpacked)>& check) {
  if (install_dir.empty() || !install_dir.is_absolute()) return fail("the install folder is unknown");
  if (executable.empty() || executable.is_absolute()) return fail("the program to start is unknown");
  std::error_code ec;
  // A missing install folder is accepted as a first install. An existing one must carry the
  // marker, so a wrong path cannot replace some unrelated folder.
  if (fs::exists(install_dir, ec) && !fs::is_regular_file(install_dir / bundle_marker, ec))
    return fail("refusing to replace " + install_dir.string() + ": it is not an application bundle");
  auto work = make_work_dir(install_dir);
  if (!work) return fail(work.error_text());
  const fs::path staging = work.value() / "app";
  // The message is built before this runs, so an errno_text(errno) in the argument is read before
  // the removal can change errno.
  auto failed = [&](const std::string& text) -> status {
    remove_quietly(work.value());
    return fail(text);
  };
  // The new folder gets the mode of the one it replaces.
  mode_t mode = 0755;
  struct stat st {};
  if (stat(install_dir.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // Mode 0700 keeps other users out while the content is unchecked; the final mode is set only
  // after all the checks.
  if (mkdir(staging.c_str(), 0700) != 0) return failed("cannot create " + staging.string() + ": " + errno_text(errno));
  if (auto unpacked = unpack_bundle(package, staging); !unpacked) return failed(unpacked.error_text());
  const fs::path program = staging / executable;
  // Folders can have execute permission as well, hence the second test.
  if (access(program.c_str(), X_OK) != 0 || !fs::is_regular_file(program))
    return failed("the update holds no program " + executable.string());
  if (!fs::is_regular_file(staging / bundle_marker, ec)) return failed("the update is not an application bundle");
  if (check) {
    if (auto checked = check(staging); !checked) return failed(checked.error_text());
  }
  if (chmod(staging.c_str(), mode) != 0) return failed("cannot set the mode of " + staging.string());

  // One atomic exchange: the running application sees either the old folder or the new one.
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, install_dir.c_str(), RENAME_EXCHANGE) != 0) {
    // Saved because fs::exists below may overwrite errno.
    int err = errno;
    // An exchange needs both names to exist. On a first install there is nothing to swap with, and
    // a plain rename does.
    if (err == ENOENT && !fs::exists(install_dir)) {
      if (rename(staging.c_str(), install_dir.c_str()) != 0) return failed("cannot install: " + errno_text(errno));
    } else if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
      // File systems without exchange: move the old folder aside, then the new one in.
      const fs::path old = work.value() / "old";
      if (rename(install_dir.c_str(), old.c_str()) != 0) return failed("cannot install: " + errno_text(errno));
      if (rename(staging.c_str(), install_dir.c_str()) != 0) {
        // The rename back may change errno, and the message has to name the first failure.
        int e = errno;
        if (rename(old.c_str(), install_dir.c_str()) != 0)
          log_error(log_target, "cannot put back " + install_dir.string() + ": " + errno_text(errno));
        return failed("cannot install: " + errno_text(e));
      }
    } else {
      return failed("cannot install: " + errno_text(err));
    }
  }
  // The work folder now holds the previous version: under "app" after an exchange, under "old"
  // after the two renames. This removal deletes it.
  remove_quietly(work.value());
  return {};
}

// Starts the program in a session of its own, so it is not tied to this process's terminal or
// process group. It gets its path as the only argument and is not waited for; success means that
// it started, not that it keeps running.
status spawn_detached(const fs::path& program) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) return fail("cannot start " + path + ": " + errno_text(rc));
  return {};
}

}  // namespace varno::shell
