/*
 * Carries out the page's file commands inside a set of permitted folders. register_fs_bridge ties
 * each command to a handler and gives its path arguments a scope check, so handlers take their
 * paths from the call context and use the argument text for messages. Copies of fs_scope share one
 * state: the base folders are fixed at construction, while picked paths and the journal may change
 * later under a mutex. Writes and copies go through whole_file, which gets a callback that reports
 * the temporary name to the journal. Handlers return failures as text and success as a JSON value,
 * often null.
 */
#include "fs_bridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "bridge/os_support.h"
#include "bridge/task_pool.h"
#include "file_access.h"
#include "paths.h"
#include "remove_tree.h"
#include "whole_file.h"

namespace varno::shell {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::error_code& ec) { return ec.message(); }

}  // namespace

// bases holds the resolved forms that check compares with, while the three named paths keep the
// spelling they were given. These four are set in the constructor and only read afterwards, so
// they are used without a lock. The mutex guards picked and journal. Code that changed a base
// later would need the lock in the readers as well.
struct fs_scope::state {
  fs::path app_data;
  fs::path documents;
  fs::path downloads;
  std::vector<fs::path> bases;
  mutable std::mutex mutex;
  std::vector<fs::path> picked;
  std::shared_ptr<write_journal> journal;
};

fs_scope::fs_scope(fs::path app_data, fs::path documents, fs::path downloads, const fs::path& home)
    : m_state(std::make_shared<state>()) {
  m_state->app_data = std::move(app_data);
  m_state->documents = std::move(documents);
  m_state->downloads = std::move(downloads);
  // Pointers let clear() reach the state itself: a refused folder becomes empty, gets no entry in
  // bases, and the command that asks for it answers an error.
  for (auto* p : {&m_state->app_data, &m_state->documents, &m_state->downloads}) {
    if (p->empty()) continue;
    if (!is_scope_base(*p, home)) p->clear();
    else m_state->bases.push_back(resolved_or_normal(*p));
  }
}

fs_scope fs_scope::for_user(const std::string& identifier) {
  return fs_scope(app_data_dir(identifier), documents_dir(), downloads_dir());
}

// Stores the resolved form, because check compares resolved paths. A file about to be saved can be
// admitted, since resolve_links keeps missing parts as written. A path that cannot be resolved is
// dropped without notice and so is not admitted.
void fs_scope::allow(const fs::path& path) {
  auto resolved = resolve_links(path.string());
  if (!resolved) return;
  std::lock_guard lock(m_state->mutex);
  m_state->picked.push_back(resolved.value());
}

// The answer is the resolved path, and file work has to use that one rather than the text, which
// may still contain ".." or links. The fixed bases are tried first, without the lock; only the
// picked paths need it.
result<fs::path> fs_scope::check(const std::string& path, bool follow_final) const {
  auto resolved = resolve_links(path, follow_final);
  if (!resolved) return resolved;
  const fs::path& p = resolved.value();
  for (const auto& base : m_state->bases)
    if (path_within(p, base)) return resolved;
  std::lock_guard lock(m_state->mutex);
  for (const auto& picked : m_state->picked)
    if (path_within(p, picked)) return resolved;
  return fail("access denied: the path is outside the folders this application may use: " + path);
}

// Captures a copy of the scope, which shares the state. The checker therefore stays valid after
// this object is gone and sees paths admitted later.
path_scope fs_scope::checker() const {
  return [scope = *this](const std::string& path, bool follow_final) { return scope.check(path, follow_final); };
}

// Expects a resolved path, since bases are stored resolved. Only an exact match counts: subfolders
// of a base and picked folders are not covered, so remove_dir does not refuse them here.
bool fs_scope::is_base_folder(const fs::path& resolved) const {
  for (const auto& base : m_state->bases)
    if (resolved == base) return true;
  return false;
}

void fs_scope::journal_writes(std::shared_ptr<write_journal> journal) {
  std::lock_guard lock(m_state->mutex);
  m_state->journal = std::move(journal);
}

status fs_scope::record_write(const fs::path& temp, const fs::path& target) const {
  std::shared_ptr<write_journal> journal;
  {
    // Only the pointer is copied under the lock. Recording runs after the release, so path checks
    // do not wait for it, and the copy keeps the journal alive if journal_writes replaces it
    // meanwhile.
    std::lock_guard lock(m_state->mutex);
    journal = m_state->journal;
  }
  // Without a journal the default status counts as success and the write goes ahead.
  return journal ? journal->record(temp, target) : status{};
}

// The references point into the shared state and stay valid as long as some copy of the scope
// lives.
const fs::path& fs_scope::app_data() const { return m_state->app_data; }
const fs::path& fs_scope::documents() const { return m_state->documents; }
const fs::path& fs_scope::downloads() const { return m_state->downloads; }

namespace {

// A folder that exists already is a success with recursive and an error without it. Without
// recursive the parent must exist, because create_directory makes one level only.
result<json> create_dir(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  bool recursive = a.contains("recursive") && a["recursive"].is_boolean() && a["recursive"].get<bool>();
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    if (recursive) return json(nullptr);
    return fail("failed to create folder " + text + ": the folder exists already");
  }
  if (recursive) fs::create_directories(p, ec);
  else fs::create_directory(p, ec);
  if (ec) return fail("failed to create folder " + text + ": " + describe(ec));
  return json(nullptr);
}

// This overload of exists gives false on an error instead of throwing, so a failed lookup is
// answered as absent.
result<json> exists(const fs_scope&, const call_context& ctx, const json&) {
  std::error_code ec;
  return json(fs::exists(ctx.path("path"), ec));
}

// Reads the whole file into `Bytes` (std::string for text, a byte vector for binary answers).
template <class Bytes>
result<Bytes> read_all(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return fail("failed to read file " + text + ": the file does not exist");
  if (fs::is_directory(path, ec)) return fail("failed to read file " + text + ": it is a folder");
  auto size = fs::file_size(path, ec);
  if (ec) return fail("failed to read file " + text + ": " + describe(ec));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("failed to read file " + text + ": it cannot be opened");
  // The parentheses matter: with braces, size and 0 could be taken as a list of elements instead
  // of a count and a fill value.
  Bytes data(size, 0);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
  // A file that shrank after file_size is reported as an error; bytes added after it are not read.
  if (in.gcount() != static_cast<std::streamsize>(size)) return fail("failed to read file " + text + ": read error");
  return data;
}

// Holds the scope by reference, so the scope must outlive the returned function; the target is
// copied. The temporary name is known only to whole_file, which passes it in.
whole_file::record_fn recorder(const fs_scope& scope, const fs::path& target) {
  return [&scope, target](const fs::path& temp) { return scope.record_write(temp, target); };
}

// path is where the bytes go; text is the path as the page sent it and serves the messages only.
// Each failure returns before a successful commit(), the step that puts the new content in place
// of an existing file.
status write_all(const fs_scope& scope, const fs::path& path, const std::string& text, const char* data,
                 std::size_t size) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return fail("failed to write file " + text + ": it is a folder");
  auto out = whole_file::create(path, recorder(scope, path));
  if (!out) return fail("failed to write file " + text + ": it cannot be opened for writing");
  if (auto w = out.value().write(data, size); !w) return fail("failed to write file " + text + ": write error");
  if (auto c = out.value().commit(); !c) return fail("failed to write file " + text + ": write error");
  return {};
}

// Copies the bytes of `in` into `out`: in the kernel where it can, else through a buffer.
status copy_bytes(int in, whole_file& out) {
  bool kernel = true;
  for (;;) {
    if (kernel) {
      // The null offsets make the call use and advance the descriptors' own positions, so a later
      // switch to read() carries on where the kernel stopped. One call asks for at most 1 GiB (1
      // << 30 bytes), hence the loop.
      ssize_t n = ::copy_file_range(in, nullptr, out.fd(), nullptr, std::size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return {};
      if (errno == EINTR) continue;
      // These errors can mean that the kernel cannot copy between this pair of files, for example
      // across file systems, which the buffer loop can still do. Others, such as a full disk,
      // would stop that loop too and end the copy.
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
        return fail(os_error_text(errno));
      kernel = false;
    }
    char buffer[1 << 16];
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) return {};
    if (auto w = out.write(buffer, static_cast<std::size_t>(n)); !w) return w;
  }
}

// The source is opened before the output is created, so an unreadable source leaves the
// destination alone. Permissions are set on the output's descriptor before the bytes are copied
// and committed, so the copy has them when it takes its final name. The source is a plain
// descriptor: each return after its open must close it first.
status copy_whole(const fs_scope& scope, const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_directory(to, ec)) return fail(os_error_text(EISDIR));
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(os_error_text(errno));
  // st_mode also holds the file type, which the mask 07777 strips: 0100644 becomes 0644.
  struct stat st {};
  ::fstat(in, &st);
  auto out = whole_file::create(to, recorder(scope, to));
  if (!out) {
    ::close(in);
    return fail(out.error_text());
  }
  ::fchmod(out.value().fd(), st.st_mode & 07777);  // the copy keeps the source's permissions
  status copied = copy_bytes(in, out.value());
  ::close(in);
  if (!copied) return copied;
  return out.value().commit();
}

result<json> read_text_file(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  auto data = read_all<std::string>(p, text);
  if (!data) return fail(data.error_text());
  json value(std::move(data).value());
  // By default dump() throws type_error on invalid UTF-8. Catching it here gives an answer that
  // names the file, instead of a failure once the value is sent. The text is serialized just for
  // this test and the output is dropped.
  try {
    (void)value.dump();  // the answer travels as JSON: the text must be valid UTF-8
  } catch (const json::type_error&) {
    return fail("failed to read file " + text + ": it is not UTF-8 text");
  }
  return value;
}

result<json> write_text_file(const fs_scope& scope, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  const auto& contents = a["contents"].get_ref<const std::string&>();
  if (auto w = write_all(scope, p, text, contents.data(), contents.size()); !w) return fail(w.error_text());
  return json(nullptr);
}

// Needs no UTF-8 test, unlike read_text_file, because the bytes are answered as a JSON binary
// value and not as a string.
result<json> read_file(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  auto data = read_all<std::vector<std::uint8_t>>(p, text);
  if (!data) return fail(data.error_text());
  return json::binary(std::move(data).value());
}

result<json> write_file(const fs_scope& scope, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  const auto& bytes = a["bytes"].get_binary();
  if (auto w = write_all(scope, p, text, reinterpret_cast<const char*>(bytes.data()), bytes.size()); !w)
    return fail(w.error_text());
  return json(nullptr);
}

// For a destination that does not exist yet, equivalent gives false and sets the error code. That
// is the normal case, so the code is not looked at and the copy goes ahead.
result<json> copy_file(const fs_scope& scope, const call_context& ctx, const json& a) {
  const auto& source_text = a["source"].get_ref<const std::string&>();
  const auto& destination_text = a["destination"].get_ref<const std::string&>();
  const fs::path& source = ctx.path("source");
  const fs::path& destination = ctx.path("destination");
  std::string what = "failed to copy " + source_text + " to " + destination_text + ": ";
  std::error_code ec;
  if (!fs::exists(source, ec)) return fail(what + "the source file does not exist");
  if (!fs::is_regular_file(source, ec)) return fail(what + "the source is not a file");
  // Copying a file onto itself (same path, or another name of the same file) would truncate it.
  if (source == destination || fs::equivalent(source, destination, ec)) return json(nullptr);
  if (auto copied = copy_whole(scope, source, destination); !copied) return fail(what + copied.error_text());
  return json(nullptr);
}

result<json> remove_file(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");  // a link: the link itself (its argument's rule)
  std::error_code ec;
  // symlink_status describes the link itself. A broken link therefore counts as existing and can
  // be removed, and a link to a folder passes the folder test below, since its own type is a link.
  auto st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) return fail("failed to remove file " + text + ": the file does not exist");
  if (fs::is_directory(st)) return fail("failed to remove file " + text + ": it is a folder");
  if (!fs::remove(p, ec) || ec) return fail("failed to remove file " + text + ": " + describe(ec));
  return json(nullptr);
}

result<json> remove_dir(const fs_scope& scope, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");  // a link: the link itself (its argument's rule)
  std::string what = "failed to remove folder " + text + ": ";
  if (scope.is_base_folder(p)) return fail(what + "this folder may not be removed");
  bool recursive = a.contains("recursive") && a["recursive"].is_boolean() && a["recursive"].get<bool>();
  std::error_code ec;
  // A link to a folder is removed as a link even with recursive, so the folder behind it keeps its
  // contents. This has to come before remove_tree and before the exists test, which follows links.
  if (fs::is_symlink(fs::symlink_status(p, ec))) {
    // is_directory follows the link, so a link to a file, or a broken one, is refused here.
    if (!fs::is_directory(p, ec)) return fail(what + "it is not a folder");
    if (!fs::remove(p, ec) || ec) return fail(what + describe(ec));
    return json(nullptr);
  }
  if (!fs::exists(p, ec)) return fail(what + "the folder does not exist");
  if (!fs::is_directory(p, ec)) return fail(what + "it is not a folder");
  if (recursive) {
    if (auto removed = remove_tree(p); !removed) return fail(removed.error_text());
    return json(nullptr);
  }
  // remove deletes a folder only when it is empty; a filled one gives an error here and needs
  // recursive.
  fs::remove(p, ec);
  if (ec) return fail(what + describe(ec));
  return json(nullptr);
}

// Moves a file within the allowed folders. Without `overwrite` an existing destination is refused
// (nothing is replaced); with it the destination is replaced in one step. A move within one file
// system is a rename: atomic, and no byte is copied.
result<json> rename_file(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& from_text = a["oldPath"].get_ref<const std::string&>();
  const auto& to_text = a["newPath"].get_ref<const std::string&>();
  const fs::path& from = ctx.path("oldPath");
  const fs::path& to = ctx.path("newPath");
  bool overwrite = a.contains("overwrite") && a["overwrite"].is_boolean() && a["overwrite"].get<bool>();
  std::string what = "failed to rename " + from_text + " to " + to_text + ": ";
  std::error_code ec;
  auto st = fs::symlink_status(from, ec);
  if (ec || !fs::exists(st)) return fail(what + "the source file does not exist");
  if (!fs::is_regular_file(st)) return fail(what + "the source is not a file");
  // Comes before the destination test, which would find the file itself and, without overwrite,
  // refuse a move that changes nothing.
  if (from == to) return json(nullptr);
  auto dst = fs::symlink_status(to, ec);
  if (fs::exists(dst)) {
    if (!overwrite) return fail(what + "the destination exists already");
    if (fs::is_directory(dst)) return fail(what + "the destination is a folder");
  }
  // A rename cannot cross file systems: it fails there, and the page gets that error, as nothing
  // here falls back to copying and removing.
  fs::rename(from, to, ec);
  if (ec) return fail(what + describe(ec));
  return json(nullptr);
}

// The entries of one folder (not its subfolders), sorted by name; links are reported, never followed.
result<json> read_dir(const fs_scope&, const call_context& ctx, const json& a) {
  const auto& text = a["path"].get_ref<const std::string&>();
  const fs::path& p = ctx.path("path");
  std::string what = "failed to read folder " + text + ": ";
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return fail(what + "it is not a folder");
  std::vector<json> entries;
  // One error code serves opening, stepping and the status calls. A failed increment also turns
  // the iterator into the end, so only the test after the loop tells a failure from a finished
  // folder and keeps a partial list from being answered.
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
    // The type is that of the entry itself: a link to a folder has isSymlink true and both
    // isDirectory and isFile false.
    auto st = it->symlink_status(ec);
    if (ec) break;
    entries.push_back({{"name", it->path().filename().string()},
                       {"isDirectory", fs::is_directory(st)},
                       {"isFile", fs::is_regular_file(st)},
                       {"isSymlink", fs::is_symlink(st)}});
  }
  if (ec) return fail(what + describe(ec));
  // The system gives entries in no fixed order, so sorting makes answers repeatable. Names compare
  // byte by byte: "Zoo" comes before "apple".
  std::sort(entries.begin(), entries.end(), [](const json& x, const json& y) { return x["name"] < y["name"]; });
  return json(std::move(entries));
}

}  // namespace

void register_fs_bridge(command_table& table, fs_scope scope, executor where) {
  // Copies the path at registration, which is enough because the scope's named folders do not
  // change. An empty path, left by the constructor for a refused folder, becomes an error rather
  // than an empty answer.
  auto folder = [](const fs::path& p, const std::string& what) {
    return [p, what](const call_context&, const json&) -> result<json> {
      if (p.empty()) return fail("there is no " + what + " folder this application may use");
      return json(p.string());
    };
  };
  table.add_sync("plugin:path|app_data_dir", {}, folder(scope.app_data(), "data"));
  table.add_sync("plugin:path|document_dir", {}, folder(scope.documents(), "documents"));
  table.add_sync("plugin:path|download_dir", {}, folder(scope.downloads(), "downloads"));

  using file_op = result<json> (*)(const fs_scope&, const call_context&, const json&);
  // The inner lambda copies scope and op because it runs later, on where; its copy shares the
  // state, so paths admitted after registration count. add and file themselves hold references to
  // locals and must not be kept beyond this call.
  auto add = [&](std::string name, std::vector<arg_spec> args, file_op op) {
    table.add_off_window(
        std::move(name), std::move(args), where,
        [scope, op](const call_context& ctx, const json& a) { return op(scope, ctx, a); },
        command_table::exception_text::bare);
  };
  auto file = [&scope](std::string key) { return path_arg(std::move(key), {.scope = scope.checker()}); };
  // A link in the last place is the link itself: removing it never reaches what it points to.
  const arg_spec link{path_arg("path", {.scope = scope.checker(), .follow_final = false})};
  const arg_spec path = file("path");
  // The handlers read a missing or non-boolean value as false, so leaving it out selects the
  // cautious form.
  const arg_spec recursive{"recursive", arg_type::boolean, true};
  add("plugin:fs|create_dir", {path, recursive}, create_dir);
  add("plugin:fs|exists", {path}, exists);
  add("plugin:fs|read_text_file", {path}, read_text_file);
  add("plugin:fs|write_text_file", {path, {"contents", arg_type::text}}, write_text_file);
  add("plugin:fs|read_file", {path}, read_file);
  add("plugin:fs|write_file", {path, {"bytes", arg_type::bytes}}, write_file);
  add("plugin:fs|copy_file", {file("source"), file("destination")}, copy_file);
  add("plugin:fs|remove_file", {link}, remove_file);
  add("plugin:fs|remove_dir", {link, recursive}, remove_dir);
  add("plugin:fs|rename", {file("oldPath"), file("newPath"), {"overwrite", arg_type::boolean, true}}, rename_file);
  add("plugin:fs|read_dir", {path}, read_dir);
}

}  // namespace varno::shell
