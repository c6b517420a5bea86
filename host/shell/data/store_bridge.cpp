/*
 * Keeps JSON objects in memory, one per file, and writes one back to disk only on save, or at once
 * after a recovery. Each public operation takes the mutex and then calls open(), which checks the
 * path and either returns the store already loaded or reads the file. A file that cannot be used
 * is renamed aside first, and a recovery function registered for its name may rebuild the entries
 * from the old text. Writes go through a temporary file and a rename, so a reader of the target
 * finds the old content or the new. The commands registered at the end share one serial worker.
 */
#include "store_bridge.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "bridge/access_checks.h"
#include "bridge/log.h"
#include "bridge/os_support.h"
#include "bridge/task_pool.h"

namespace varno::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "store";

status write_all(int fd, std::string_view bytes) {
  // write() may take only part of the bytes, so the view is shortened by what was accepted and the
  // rest is tried again. A call interrupted by a signal is repeated, not reported.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::string utc_stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The stamp is 16 characters for a four-digit year, plus the terminator.
  char out[32];
  std::strftime(out, sizeof out, "%Y%m%dT%H%M%SZ", &tm);
  return out;
}

// A free name for a file moved aside: "<name>.corrupt-<time>", with a counter if taken.
fs::path aside_name(const fs::path& file) {
  std::string base = file.string() + ".corrupt-" + utc_stamp();
  fs::path candidate = base;
  std::error_code ec;
  // The rename in open() would silently replace an existing file, so a name already in use gets
  // "-1", "-2" and so on.
  for (int i = 1; fs::exists(candidate, ec); ++i) candidate = base + "-" + std::to_string(i);
  return candidate;
}

// Temporary files of `file` that a save never renamed (the process died between write and
// rename): "<name>.tmp-<pid>-<n>" of a process that is gone. A live process may be saving right now.
void remove_stale_temps(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  // If the folder does not exist, the constructor sets `ec` and the loop body does not run.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // The name must match what write_file_atomically() builds: process id, dash, counter. Nine
    // digits at most keep std::stol in range, and ten are enough for a 32-bit counter.
    static const std::regex numbered("([0-9]{1,9})-[0-9]{1,10}");
    std::smatch m;
    std::string rest = name.substr(prefix.size());
    if (!std::regex_match(rest, m, numbered)) continue;
    long pid = std::stol(m[1].str());
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but belongs to someone else, so its file stays as well.
    if (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
    std::error_code removed;
    // symlink_status does not follow links, so a symbolic link with a matching name is left in
    // place.
    if (fs::is_regular_file(fs::symlink_status(it->path(), removed)) && fs::remove(it->path(), removed))
      log_info(log_target, "removed " + it->path().string() + ", left by an interrupted save");
  }
}

// Collects the members of the outermost object as each one completes; a parse error ends the walk
// and keeps what was complete by then.
class member_collector : public nlohmann::json_sax<json> {
 public:
  // While the outermost object is open, `m_open` holds the containers nested inside it, one fewer
  // than `m_depth`, and `m_keys` has one slot for each of them. A finished value goes into the
  // innermost open container, or into `m_out` when none is open. For {"a":1,"b":{"c":2 the 1
  // reaches `m_out` at once, while the 2 goes into the object for "b", which is not closed and so
  // is dropped: the result is {"a":1}.
  explicit member_collector(json& out) : m_out(out) {}

  bool null() override { return add(json(nullptr)); }
  bool boolean(bool v) override { return add(json(v)); }
  bool number_integer(number_integer_t v) override { return add(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return add(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return add(json(v)); }
  bool string(string_t& v) override { return add(json(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(json::object()); }
  // Returning false stops the parser, so text whose outermost value is an array yields no members.
  bool start_array(std::size_t) override { return m_depth > 0 && open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // The key waits here until its value is complete. Each nested object has its own slot, so the
  // keys of an inner object do not overwrite the one under which that object will be stored.
  bool key(string_t& k) override {
    if (m_depth == 1) m_member = k;
    else m_keys.back() = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool open(json empty) {
    if (m_depth++ == 0) return true;  // the outermost object is `m_out` itself
    m_open.push_back(std::move(empty));
    // Arrays get a slot too, though they do not use it, so that close() can pop both stacks
    // together.
    m_keys.emplace_back();
    return true;
  }
  bool close() {
    if (--m_depth == 0) return true;
    // The container leaves the stack before add() runs, so that add() sees its parent as the
    // innermost one. A repeated key replaces the earlier value.
    json done = std::move(m_open.back());
    m_open.pop_back();
    m_keys.pop_back();
    return add(std::move(done));
  }
  bool add(json v) {
    if (m_depth == 0) return false;  // a value that is not an object
    if (m_open.empty()) m_out[m_member] = std::move(v);
    else if (m_open.back().is_object()) m_open.back()[m_keys.back()] = std::move(v);
    else m_open.back().push_back(std::move(v));
    return true;
  }

  json& m_out;
  int m_depth = 0;
  std::string m_member;
  std::vector<json> m_open;
  std::vector<std::string> m_keys;
};

}  // namespace

json complete_members(std::string_view text) {
  json out = json::object();
  member_collector collector(out);
  // The answer of sax_parse is not needed, because `out` already holds the members completed
  // before a stop. The last argument allows further text after the object; empty text gives an
  // empty object.
  json::sax_parse(text, &collector, nlohmann::detail::input_format_t::json, false);
  return out;
}

status write_file_atomically(const fs::path& target, std::string_view bytes,
                             const std::function<void()>& before_rename) {
  // Process id and counter together keep two saves under way at the same time, in this process or
  // another, from sharing a temporary file. It lies next to the target because rename() works only
  // within one file system.
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + temp.string() + ": " + errno_text(errno));
  auto written = write_all(fd, bytes);
  // The content must reach the disk before the rename; otherwise a power loss could leave the
  // target's name on a file with missing data.
  if (written && ::fsync(fd) != 0) written = fail(errno_text(errno));
  // The descriptor is closed even after a failed write, and the first error is the one that gets
  // reported.
  if (::close(fd) != 0 && written) written = fail(errno_text(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return fail("cannot write " + temp.string() + ": " + written.error_text());
  }
  // At this point the temporary file is complete and closed, and the target still has its old
  // content.
  if (before_rename) before_rename();
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    // The text is built before unlink(), which may change errno.
    std::string text = "cannot replace " + target.string() + ": " + errno_text(errno);
    ::unlink(temp.c_str());
    return fail(text);
  }
  // The rename itself is only durable once the folder is synced.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is not an error: the target has been replaced by now.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// One loaded file. `data` is the working copy that reads and changes use, and changes reach the
// disk through save().
struct store_bridge::store {
  fs::path file;
  json data = json::object();
  // Set when a damaged file could not be moved aside: saving would destroy it.
  std::string blocked;
  // What this run's recovery has to tell the page, until it is taken.
  json notice;
};

// Stores are accepted only below this folder. It need not exist yet, since save() creates missing
// folders.
store_bridge::store_bridge(const fs::path& data_folder) : m_root((data_folder / "local-cache").lexically_normal()) {}

store_bridge::~store_bridge() = default;

// The caller must hold `m_mutex`, also while it uses the returned pointer. The map owns the store
// through a unique_ptr, so adding further stores does not move it.
result<store_bridge::store*> store_bridge::open(const std::string& path) {
  fs::path given(path);
  if (path.empty() || !given.is_absolute())
    return fail("store path must be an absolute file path, got \"" + path + "\"");
  // Resolve "..", "." and symbolic links of the parts that exist before checking the folder.
  std::error_code ec;
  // The resolved path is also the key in `m_stores`, so different spellings of one existing file
  // share one store and do not overwrite each other's changes.
  fs::path file = fs::weakly_canonical(given, ec);
  if (ec) file = given.lexically_normal();
  fs::path root = fs::weakly_canonical(m_root, ec);
  if (ec) root = m_root;
  if (!path_below(file, root) || !file.has_filename())
    return fail("store path " + path + " is outside the store folder " + m_root.string());

  if (auto it = m_stores.find(file); it != m_stores.end()) return it->second.get();

  auto s = std::make_unique<store>();
  s->file = file;
  remove_stale_temps(file);
  // A file that does not exist yet is no problem: the store starts as an empty object, and nothing
  // is created on disk until a save.
  if (fs::exists(file, ec)) {
    std::string problem;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // A file of zero bytes also ends up here, because inserting no characters sets the stream's
    // fail bit.
    if (!in || !(text << in.rdbuf())) {
      problem = "cannot be read";
    } else {
      // With exceptions turned off, a syntax error gives a discarded value that can be tested.
      json parsed = json::parse(text.str(), nullptr, false);
      if (parsed.is_discarded()) problem = "is not valid JSON";
      else if (!parsed.is_object()) problem = "does not hold a JSON object";
      else s->data = std::move(parsed);
    }
    if (!problem.empty()) {
      fs::path aside = aside_name(file);
      fs::rename(file, aside, ec);
      if (ec) {
        // The store still opens, empty, and can be read and changed in memory; save() answers this
        // text instead of writing over the file.
        s->blocked = "store file " + file.string() + " " + problem + " and could not be moved aside (" + ec.message() +
                     "); it is left untouched";
        log_error(log_target, s->blocked);
      } else if (auto recovery = m_recoveries.find(file.filename().string()); recovery != m_recoveries.end()) {
        // The recovery function gets the raw text as read, not a parsed value, and runs only after
        // the damaged file has its new name. A failure to write the recovered entries is only
        // logged, since they are in memory and a later save can write them.
        store_recovery recovered = recovery->second(text.str());
        s->data = std::move(recovered.data);
        s->notice = std::move(recovered.notice);
        log_warn(log_target, "store file " + file.string() + " " + problem + "; moved aside to " + aside.string() +
                                 " and recovered " + std::to_string(s->data.size()) + " entries");
        // Saved now, so the entries survive even if the page never saves the store in this run.
        if (auto saved = write_file_atomically(file, s->data.dump(-1, ' ', false, json::error_handler_t::replace));
            !saved)
          log_error(log_target, "cannot save the recovered store " + file.string() + ": " + saved.error_text());
      } else {
        log_warn(log_target, "store file " + file.string() + " " + problem + "; moved aside to " + aside.string() +
                                 " and starting empty");
      }
    }
  }
  // A store with a problem is kept as well, so the file is examined once and later calls do not
  // read it again.
  return m_stores.emplace(file, std::move(s)).first->second.get();
}

result<json> store_bridge::get(const std::string& path, const std::string& key) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  auto& data = s.value()->data;
  auto it = data.find(key);
  // A missing key and a key that holds null give the same answer.
  return it == data.end() ? json(nullptr) : *it;
}

status store_bridge::set(const std::string& path, const std::string& key, json value) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  // Adds the key or replaces its value, in memory only.
  s.value()->data[key] = std::move(value);
  return {};
}

result<bool> store_bridge::remove(const std::string& path, const std::string& key) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  // The answer tells whether the key was there; removing an absent key is not an error.
  return s.value()->data.erase(key) > 0;
}

result<json> store_bridge::values(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  json out = json::array();
  for (const auto& [_, value] : s.value()->data.items()) out.push_back(value);
  return out;
}

result<std::size_t> store_bridge::length(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  return s.value()->data.size();
}

status store_bridge::save(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  store& st = *s.value();
  // Checked before anything is created on disk, as the damaged file still has its original name.
  if (!st.blocked.empty()) return fail(st.blocked);
  std::error_code ec;
  fs::create_directories(st.file.parent_path(), ec);
  if (ec) return fail("cannot create the folder " + st.file.parent_path().string() + ": " + ec.message());
  std::string text;
  // dump() throws on a string that is not valid UTF-8. The text is complete before the file is
  // touched, so after such an error the last saved content remains.
  try {
    text = st.data.dump();
  } catch (const json::exception& e) {
    return fail(std::string("cannot write the store as JSON: ") + e.what());
  }
  if (auto ok = write_file_atomically(st.file, text); !ok) return ok;
  return {};
}

void store_bridge::set_recovery(std::string file_name, store_recovery_fn recovery) {
  std::lock_guard lock(m_mutex);
  // The function is looked up by file name alone, without the folder, and only while open() loads
  // a file, so it has to be set before the first call that uses that store. A second call for the
  // same name replaces the first.
  m_recoveries[std::move(file_name)] = std::move(recovery);
}

result<json> store_bridge::take_recovery(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto s = open(path);
  if (!s) return fail(s.error_text());
  // The notice is handed out once; after that, or when nothing was recovered, the answer is null.
  // If this is the first call for the path, open() loads the file here and any recovery takes
  // place now.
  return std::exchange(s.value()->notice, json(nullptr));
}

void register_store_bridge(command_table& table, std::shared_ptr<store_bridge> bridge) {
  // One at a time, in the order the calls arrived.
  const executor worker = run_on(std::make_shared<serial_queue>());
  using operation = std::function<result<json>(store_bridge&, const json&)>;
  // This helper captures by reference and is used only during registration. The handler it stores
  // holds its own copies of the operation and of the shared pointer, which keeps the bridge alive
  // as long as the command exists.
  auto add = [&](const std::string& name, std::vector<arg_spec> args, const operation& op) {
    table.add_off_window(name, std::move(args), worker,
                         [bridge, op](const call_context&, const json& a) { return op(*bridge, a); });
  };
  auto text = [](const json& args, const char* key) { return args.at(key).get<std::string>(); };
  // Gives operations that have no answer of their own a null on success.
  auto to_json = [](const status& s) -> result<json> {
    if (!s) return fail(s.error_text());
    return json(nullptr);
  };

  const arg_spec path{"path", arg_type::text};
  const arg_spec key{"key", arg_type::text};
  // The operations capture by value because they run later on the worker, when the local helpers
  // of this function are gone.
  add("plugin:store|get", {path, key},
      [=](store_bridge& b, const json& a) { return b.get(text(a, "path"), text(a, "key")); });
  add("plugin:store|set", {path, key, {"value", arg_type::any}},
      [=](store_bridge& b, const json& a) { return to_json(b.set(text(a, "path"), text(a, "key"), a.at("value"))); });
  add("plugin:store|delete", {path, key}, [=](store_bridge& b, const json& a) -> result<json> {
    auto removed = b.remove(text(a, "path"), text(a, "key"));
    if (!removed) return fail(removed.error_text());
    return json(removed.value());
  });
  add("plugin:store|values", {path}, [=](store_bridge& b, const json& a) { return b.values(text(a, "path")); });
  add("plugin:store|length", {path}, [=](store_bridge& b, const json& a) -> result<json> {
    auto n = b.length(text(a, "path"));
    if (!n) return fail(n.error_text());
    return json(n.value());
  });
  add("plugin:store|save", {path}, [=](store_bridge& b, const json& a) { return to_json(b.save(text(a, "path"))); });
  add("plugin:store|recovery", {path},
      [=](store_bridge& b, const json& a) { return b.take_recovery(text(a, "path")); });
}

}  // namespace varno::shell
