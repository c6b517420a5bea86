#include "backup_jobs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "bridge/log.h"
#include "data/file_access.h"
#include "data/remove_tree.h"
#include "unzip.h"
#include "zip_writer.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#endif

namespace varno {

namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::result;
using shell::status;

namespace {

const std::set<std::string> journal_tables = {"chapter_medias", "chapter_files", "books", "teaching_modules"};

std::string sys_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// `path` lies under `root` component by component (both already resolved).
bool under(const fs::path& path, const fs::path& root) {
  auto p = path.lexically_normal();
  auto r = root.lexically_normal();
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *ri) return false;
  }
  return pi != p.end();
}

fs::path resolved(const fs::path& p) {
  auto r = shell::resolve_links(p.string());
  return r ? r.value() : p;
}

// A stored path ("/content/...", either separator) or a list of parts, as normal components only.
result<std::vector<std::string>> normal_parts(const json& value) {
  std::vector<std::string> parts;
  if (value.is_string()) {
    std::string part;
    for (char c : value.get<std::string>() + "/") {
      if (c == '/' || c == '\\') {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
  } else if (value.is_array()) {
    for (const auto& p : value) {
      if (!p.is_string()) return fail("a path part is not a text");
      parts.push_back(p.get<std::string>());
    }
  } else {
    return fail("not a path");
  }
  if (parts.empty()) return fail("an empty path");
  for (const auto& p : parts)
    if (p.empty() || p == "." || p == ".." || p.find_first_of("/\\:") != std::string::npos ||
        p.find('\0') != std::string::npos)
      return fail("not a relative content path: " + value.dump());
  return parts;
}

fs::path join_parts(fs::path base, const std::vector<std::string>& parts) {
  for (const auto& p : parts) base /= p;
  return base;
}

// Moves a file without replacing one at `to`.
status move_no_replace(const fs::path& from, const fs::path& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return fail("cannot move " + from.string() + ": " + sys_error(errno));
#endif
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return fail("a file exists already at " + to.string());
  fs::rename(from, to, ec);
  if (ec) return fail("cannot move " + from.string() + ": " + ec.message());
  return {};
}

status write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return fail("cannot write " + file.string());
  return {};
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

status remove_folder(const fs::path& folder) { return shell::remove_tree(folder); }

}  // namespace

backup_jobs::backup_jobs(backup_job_settings settings, std::shared_ptr<shell::job_registry> registry,
                         std::shared_ptr<shell::sql_bridge> sql, std::shared_ptr<shell::store_bridge> store,
                         shell::fs_scope scope)
    : m_settings(std::move(settings)),
      m_registry(std::move(registry)),
      m_sql(std::move(sql)),
      m_store(std::move(store)),
      m_scope(std::move(scope)) {}

backup_jobs::~backup_jobs() = default;

void backup_jobs::pace() const {
  if (m_settings.step_delay.count() > 0) std::this_thread::sleep_for(m_settings.step_delay);
}

// ---- recovery ----------------------------------------------------------------------------------

result<bool> backup_jobs::row_exists(const std::string& table, const std::string& id) {
  if (!journal_tables.count(table)) return fail("not a table of the journal: " + table);
  if (auto loaded = m_sql->load(m_settings.database); !loaded) return fail(loaded.error_text());
  auto rows =
      m_sql->select(m_settings.database, "SELECT 1 AS found FROM " + table + " WHERE id = $1", json::array({id}));
  if (!rows) return fail(rows.error_text());
  return !rows.value().empty();
}

void backup_jobs::recover_folder(const fs::path& folder) {
  std::error_code ec;
  const auto journal_path = folder / import_journal_name;
  if (fs::is_regular_file(journal_path, ec)) {
    std::ifstream in(journal_path, std::ios::binary);
    json journal = json::parse(in, nullptr, false);
    // An export's archive, unfinished beside the chosen target.
    if (journal.is_object() && journal.contains("temp") && journal["temp"].is_string()) {
      const fs::path temp = journal["temp"].get<std::string>();
      if (fs::is_regular_file(fs::symlink_status(temp, ec)) && fs::remove(temp, ec))
        shell::log_info("backup", "removed " + temp.string() + ", left by an interrupted export");
    }
    if (journal.is_object() && journal.contains("files") && journal["files"].is_array()) {
      for (const auto& f : journal["files"]) {
        if (!f.is_object() || !f.contains("table") || !f["table"].is_string() || !f.contains("id") ||
            !f["id"].is_string() || !f.contains("parts"))
          continue;
        auto parts = normal_parts(f["parts"]);
        if (!parts) continue;
        const auto file = join_parts(m_settings.app_data, parts.value());
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        auto present = row_exists(f["table"].get<std::string>(), f["id"].get<std::string>());
        if (!present) {
          // Cannot tell whether the rows committed: keep the files and the journal for the next start.
          shell::log_error("backup", "recovery of " + folder.string() + " postponed: " + present.error_text());
          return;
        }
        if (!present.value()) fs::remove(file, ec);
      }
    }
  }
  if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
}

void backup_jobs::recover() {
  m_worker.submit([this] {
    std::set<fs::path> parents = {m_settings.app_data / jobs_folder_name, m_settings.base / jobs_folder_name};
    for (const auto& parent : parents) {
      std::error_code ec;
      if (!fs::is_directory(parent, ec)) continue;
      for (const auto& entry : fs::directory_iterator(parent, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
          shell::log_info("backup", "undoing the interrupted job " + entry.path().filename().string());
          recover_folder(entry.path());
        } else {
          fs::remove(entry.path(), ec);
        }
      }
    }
  });
}

// ---- export ------------------------------------------------------------------------------------

result<std::string> backup_jobs::start_export(const json& plan) {
  for (const char* key : {"outputPath", "record"})
    if (!plan.contains(key) || !plan[key].is_string()) return fail(std::string("the export plan lacks ") + key);
  if (!plan.contains("files") || !plan["files"].is_array()) return fail("the export plan lacks files");
  auto id = m_registry->start("export", "list", "backup");
  if (!id) return id;
  m_worker.submit([this, job = id.value(), plan] { run_export(job, plan); });
  return id;
}

// The archive is packed straight from the content files (the data folder needs no room for a
// copy of the class); only the record lies in the job's folder, with a journal naming the
// archive's temporary file so that a start after a kill removes it.
void backup_jobs::run_export(const std::string& id, json plan) {
  const fs::path folder = m_settings.base / jobs_folder_name / id;
  auto run = [&]() -> status {
    auto output = m_scope.check(plan["outputPath"].get<std::string>());
    if (!output) return fail(output.error_text());
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create " + folder.string() + ": " + ec.message());
    const auto record = folder / "backup.json";
    if (auto s = write_text(record, plan["record"].get<std::string>()); !s) return s;

    const auto content_root = resolved(m_settings.app_data / "content");
    const auto& files = plan["files"];
    std::vector<zip_item> entries = {{"backup/backup.json", record.string()}};
    std::set<std::string> named = {entries.front().name};
    m_registry->update(id, "list", 0, files.size());
    std::size_t done = 0;
    for (const auto& f : files) {
      if (!f.is_object() || !f.contains("from") || !f["from"].is_string() || !f.contains("to"))
        return fail("a file of the export plan is not {from, to}");
      auto from = m_scope.check(f["from"].get<std::string>());
      if (!from || !under(from.value(), content_root)) return fail("not a content file: " + f["from"].dump());
      if (!fs::is_regular_file(from.value(), ec))
        return fail("cannot copy " + from.value().string() + ": no such file");
      auto to = normal_parts(f["to"]);
      if (!to) return fail(to.error_text());
      std::string name = "backup";
      for (const auto& part : to.value()) name += "/" + part;
      if (named.insert(name).second) entries.push_back({name, from.value().string()});
      pace();
      m_registry->update(id, "list", ++done, files.size());
    }

    m_registry->update(id, "pack", 0, 0);
    auto packed = zip_files(
        entries, output.value().string(),
        [&](std::size_t d, std::size_t total) {
          m_registry->update(id, "pack", d, total);
          if (d < total) pace();
        },
        [&](const fs::path& temp) {
          return write_text(folder / import_journal_name, json{{"temp", temp.string()}}.dump());
        });
    if (!packed) return fail(packed.error_text());

    if (plan.contains("stamp") && plan["stamp"].is_object()) {
      const auto& stamp = plan["stamp"];
      if (stamp.contains("store") && stamp["store"].is_string() && stamp.contains("key") && stamp["key"].is_string()) {
        const auto store = stamp["store"].get<std::string>();
        if (auto s = m_store->set(store, stamp["key"].get<std::string>(), json(now_ms())); !s) return s;
        if (auto s = m_store->save(store); !s) return s;
      }
    }
    return {};
  };
  status outcome = [&]() -> status {
    try {
      return run();
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }();
  if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
  if (!outcome) shell::log_error("backup", "export failed: " + outcome.error_text());
  m_registry->finish(id, outcome, {{"outputPath", plan["outputPath"]}});
}

// ---- import ------------------------------------------------------------------------------------

result<std::string> backup_jobs::start_import(const std::string& archive) {
  auto zip = m_scope.check(archive);
  if (!zip) return fail(zip.error_text());
  auto id = m_registry->start("import", "unpack", "backup");
  if (!id) return id;
  {
    std::lock_guard lock(m_mutex);
    m_imports[id.value()].folder = m_settings.app_data / jobs_folder_name / id.value();
  }
  m_worker.submit([this, job = id.value(), path = zip.value().string()] { run_unpack(job, path); });
  return id;
}

void backup_jobs::run_unpack(const std::string& id, const std::string& archive) {
  fs::path folder;
  {
    std::lock_guard lock(m_mutex);
    folder = m_imports.at(id).folder;
  }
  const fs::path unpacked = folder / "archive";
  std::error_code ec;
  fs::create_directories(unpacked, ec);
  std::string cause;
  status done = ec ? fail("cannot create " + unpacked.string() + ": " + ec.message())
                   : extract_zip_to_target_dir(
                         archive, unpacked.string(),
                         [&](std::size_t d, std::size_t total) {
                           m_registry->update(id, "unpack", d, total);
                           if (d < total) pace();
                         },
                         &cause);
  if (!done) {
    if (!cause.empty()) shell::log_error("backup", "cannot extract " + archive + ": " + cause);
    return end_import(id, done);
  }
  std::vector<std::function<void(result<json>)>> waiters;
  {
    std::lock_guard lock(m_mutex);
    auto& state = m_imports.at(id);
    state.checkable = true;
    waiters.swap(state.waiters);
  }
  m_registry->update(id, "check");
  for (auto& w : waiters) w(json{{"folder", unpacked.string()}});
}

void backup_jobs::when_checkable(const std::string& id, std::function<void(result<json>)> done) {
  std::string folder;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end()) return done(fail("no import job " + id + " is running"));
    if (it->second.applied) return done(fail("the import " + id + " has its plan already"));
    if (!it->second.checkable) {
      it->second.waiters.push_back(std::move(done));
      return;
    }
    folder = (it->second.folder / "archive").string();
  }
  done(json{{"folder", folder}});
}

status backup_jobs::apply_import(const std::string& id, const json& plan) {
  if (!plan.is_object() || !plan.contains("statements") || !plan["statements"].is_array() || !plan.contains("files") ||
      !plan["files"].is_array())
    return fail("the import plan is not {statements, files}");
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end() || !it->second.checkable || it->second.applied)
      return fail("the import " + id + " does not wait for a plan");
    it->second.applied = true;
  }
  m_registry->update(id, "move", 0, plan["files"].size());
  m_worker.submit([this, id, plan] { run_import(id, plan); });
  return {};
}

status backup_jobs::refuse_import(const std::string& id, const std::string& why) {
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end() || !it->second.checkable || it->second.applied)
      return fail("the import " + id + " does not wait for a plan");
    it->second.applied = true;
  }
  m_worker.submit([this, id, why] { end_import(id, fail(why)); });
  return {};
}

void backup_jobs::run_import(const std::string& id, json plan) {
  fs::path folder;
  {
    std::lock_guard lock(m_mutex);
    folder = m_imports.at(id).folder;
  }
  const auto& files = plan["files"];
  std::vector<fs::path> moved;
  auto run = [&]() -> status {
    struct move {
      fs::path from, to;
    };
    std::vector<move> moves;
    json journal = {{"files", json::array()}};
    for (const auto& f : files) {
      if (!f.is_object() || !f.contains("table") || !f["table"].is_string() || !journal_tables.count(f["table"]) ||
          !f.contains("id") || !f["id"].is_string() || !f.contains("parts"))
        return fail("a file of the import plan is not {table, id, parts}");
      auto parts = normal_parts(f["parts"]);
      if (!parts) return fail(parts.error_text());
      if (parts.value().front() != "content") return fail("not a content path: " + f["parts"].dump());
      moves.push_back(
          {join_parts(folder / "archive" / "backup", parts.value()), join_parts(m_settings.app_data, parts.value())});
      journal["files"].push_back({{"table", f["table"]}, {"id", f["id"]}, {"parts", parts.value()}});
    }
    // Written before the first move: after a crash, recover() removes moved files whose rows are absent.
    if (auto s = write_text(folder / import_journal_name, journal.dump()); !s) return s;
    std::error_code ec;
    for (const auto& m : moves) {
      auto kind = fs::symlink_status(m.from, ec);
      if (!fs::is_regular_file(kind)) return fail("the archive lacks " + m.from.string());
      fs::create_directories(m.to.parent_path(), ec);
      if (auto s = move_no_replace(m.from, m.to); !s) return s;
      moved.push_back(m.to);
      pace();
      m_registry->update(id, "move", moved.size(), moves.size());
    }
    m_registry->update(id, "rows", 0, plan["statements"].size());
    pace();
    if (!plan["statements"].empty()) {
      if (auto loaded = m_sql->load(m_settings.database); !loaded) return fail(loaded.error_text());
      auto written = m_sql->transaction(m_settings.database, plan["statements"]);
      if (!written) return fail(written.error_text());
    }
    m_registry->update(id, "rows", plan["statements"].size(), plan["statements"].size());
    moved.clear();  // committed: the files belong to their rows now
    return {};
  };
  status outcome = [&]() -> status {
    try {
      return run();
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }();
  for (const auto& file : moved) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) shell::log_error("backup", "cannot remove " + file.string() + ": " + ec.message());
  }
  end_import(id, outcome, plan.contains("detail") && plan["detail"].is_object() ? plan["detail"] : json::object());
}

void backup_jobs::end_import(const std::string& id, const status& outcome, const json& detail) {
  fs::path folder;
  std::vector<std::function<void(result<json>)>> waiters;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it != m_imports.end()) {
      folder = it->second.folder;
      waiters.swap(it->second.waiters);
      m_imports.erase(it);
    }
  }
  if (!folder.empty())
    if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
  if (!outcome) shell::log_error("backup", "import failed: " + outcome.error_text());
  for (auto& w : waiters) w(fail("the import ended: " + (outcome ? std::string("done") : outcome.error_text())));
  m_registry->finish(id, outcome, detail);
}

// ---- commands ----------------------------------------------------------------------------------

void register_backup_commands(shell::command_table& table, const std::shared_ptr<backup_jobs>& jobs) {
  using shell::arg_type;
  using shell::call_context;
  table.add_sync("plugin:backup|export", {{"plan", arg_type::object}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto id = jobs->start_export(args["plan"]);
                   if (!id) return fail(id.error_text());
                   return json(id.value());
                 });
  table.add_sync("plugin:backup|import", {{"archive", arg_type::text}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto id = jobs->start_import(args["archive"].get<std::string>());
                   if (!id) return fail(id.error_text());
                   return json(id.value());
                 });
  table.add_async("plugin:backup|import_folder", {{"id", arg_type::text}},
                  [jobs](const call_context&, const json& args, shell::reply_fn reply) {
                    jobs->when_checkable(args["id"].get<std::string>(),
                                         [reply = std::move(reply)](result<json> r) { reply(std::move(r)); });
                  });
  table.add_sync("plugin:backup|import_plan", {{"id", arg_type::text}, {"plan", arg_type::object}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto s = jobs->apply_import(args["id"].get<std::string>(), args["plan"]);
                   if (!s) return fail(s.error_text());
                   return json(nullptr);
                 });
  table.add_sync("plugin:backup|import_refused", {{"id", arg_type::text}, {"error", arg_type::text}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto s = jobs->refuse_import(args["id"].get<std::string>(), args["error"].get<std::string>());
                   if (!s) return fail(s.error_text());
                   return json(nullptr);
                 });
}

}  // namespace varno
