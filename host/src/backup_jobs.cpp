/*
 * Runs backup exports and imports as jobs: a caller gets an id at once, the work goes to m_worker,
 * and progress and the end are reported to the registry under that id. An export lists the content
 * files, packs them with the record into a zip and then stamps the backup date. An import goes in
 * two halves: it unpacks into its own folder and waits in the "check" phase until apply_import or
 * refuse_import settles it, then moves the files in and writes the rows. State of waiting imports
 * sits in m_imports under m_mutex. Both kinds leave a journal in the job's folder, which recover()
 * uses to undo what a killed process left behind.
 */
#include "backup_jobs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "bridge/access_checks.h"
#include "bridge/log.h"
#include "bridge/os_support.h"
#include "data/file_access.h"
#include "data/remove_tree.h"
#include "data/whole_file.h"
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

using parts_list = std::vector<std::vector<std::string>>;

// The tables a plan or a journal may name. The set is checked when an entry is parsed and again in
// row_exists, where the name becomes part of the SQL text.
const std::set<std::string> journal_tables = {"chapter_medias", "chapter_files", "books", "teaching_modules"};

// A stored path ("/content/...", either separator) or a list of parts, as normal components only.
result<std::vector<std::string>> normal_parts(const json& value) {
  std::vector<std::string> parts;
  if (value.is_string()) {
    std::string part;
    // The added "/" flushes the last part. "/content/a\b.jpg" gives content, a, b.jpg; leading and
    // doubled separators leave empty parts, which are dropped here, while an empty part in an
    // array is refused below.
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
  // Applies to both input forms, since a split text can still hold ".." or a colon and an array
  // part can hold a separator. Without it a joined path could climb out of its base, or replace
  // the base altogether, as path's /= does with an absolute right side.
  for (const auto& p : parts)
    if (p.empty() || p == "." || p == ".." || p.find_first_of("/\\:") != std::string::npos ||
        p.find('\0') != std::string::npos)
      return fail("not a relative content path: " + value.dump());
  return parts;
}

// Does no checking of its own: the parts must come from normal_parts or from a walk of a real
// folder, as an absolute part would discard `base`.
fs::path join_parts(fs::path base, const std::vector<std::string>& parts) {
  for (const auto& p : parts) base /= p;
  return base;
}

// The contains() test has to come first, because operator[] on a const object must not be given a
// missing key.
bool is_text(const json& object, const char* key) { return object.contains(key) && object[key].is_string(); }

// Moves a file without replacing one at `to`.
status move_no_replace(const fs::path& from, const fs::path& to) {
#ifdef __linux__
  // The kernel tests the target and renames in one step, so no file can appear at `to` in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // EINVAL and ENOSYS mean that the file system or the kernel does not support the flag, and the
  // move falls through to the portable way below. Other errors are final, such as EEXIST for a
  // target that is taken.
  if (errno != EINVAL && errno != ENOSYS)
    return fail("cannot move " + from.string() + ": " + shell::os_error_text(errno));
#endif
  std::error_code ec;
  // fs::rename replaces an existing file on POSIX systems, hence the test before it.
  // symlink_status looks at the link itself, so a dangling link counts as taken too.
  if (fs::exists(fs::symlink_status(to, ec))) return fail("a file exists already at " + to.string());
  fs::rename(from, to, ec);
  if (ec) return fail("cannot move " + from.string() + ": " + ec.message());
  return {};
}

// Written whole or not at all, like every file of the host.
status write_text(const fs::path& file, const std::string& text) {
  auto out = shell::whole_file::create(file);
  status written = out ? out.value().write(text.data(), text.size()) : fail(out.error_text());
  // Commits only after a full write; a failure of either step ends in the one message below.
  if (written) written = out.value().commit();
  if (!written) return fail("cannot write " + file.string() + ": " + written.error_text());
  return {};
}

status remove_folder(const fs::path& folder) { return shell::remove_tree(folder); }

// A step of a job, with every exception it throws as its failure.
status caught(const std::function<status()>& step) {
  try {
    return step();
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("an unknown error");
  }
}

// ---- plans and journals --------------------------------------------------------------------------

// One file an import moves into the content folder, as its plan and its journal name it.
struct import_file {
  std::string table;
  // Compared with the id column of `table` during recovery: a row with this id means the import
  // committed.
  std::string id;
  std::vector<std::string> parts;  // below the data folder, and below the archive's "backup" folder
};

// Used for plans and for journals alike, so an entry read back after a crash meets the same rules
// as one sent by a page. The text test on "table" must precede the lookup in the set, which needs
// a string.
result<import_file> parse_import_file(const json& f) {
  if (!f.is_object() || !is_text(f, "table") || !journal_tables.count(f["table"]) || !is_text(f, "id") ||
      !f.contains("parts"))
    return fail("a file of the import plan is not {table, id, parts}");
  auto parts = normal_parts(f["parts"]);
  if (!parts) return fail(parts.error_text());
  // front() needs no check for emptiness, as normal_parts fails rather than return an empty list.
  if (parts.value().front() != "content") return fail("not a content path: " + f["parts"].dump());
  return import_file{f["table"].get<std::string>(), f["id"].get<std::string>(), std::move(parts).value()};
}

// What a job's folder tells a later start: an export's unfinished archive beside its target, or the
// files an import was moving in (written before the first move).
struct job_journal {
  // Set for an export only. to_json writes either this or the files, never both.
  std::optional<fs::path> temp;
  std::vector<import_file> files;

  json to_json() const {
    if (temp) return {{"temp", temp->string()}};
    json list = json::array();
    for (const auto& f : files) list.push_back({{"table", f.table}, {"id", f.id}, {"parts", f.parts}});
    return {{"files", std::move(list)}};
  }

  // What can be read of a journal; a damaged one, or a damaged entry, names nothing.
  static job_journal read(const fs::path& file) {
    job_journal journal;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return journal;
    std::ifstream in(file, std::ios::binary);
    // With exceptions turned off, a broken text parses to a discarded value, which is not an
    // object, so the journal returned is empty.
    json j = json::parse(in, nullptr, false);
    if (!j.is_object()) return journal;
    if (is_text(j, "temp")) journal.temp = fs::path(j["temp"].get<std::string>());
    if (j.contains("files") && j["files"].is_array())
      for (const auto& f : j["files"])
        if (auto parsed = parse_import_file(f)) journal.files.push_back(std::move(parsed).value());
    return journal;
  }
};

}  // namespace

// The export's plan as the job runs it.
struct backup_jobs::export_plan {
  struct file {
    std::string from;  // absolute, in the content folder (checked by the job)
    std::string name;  // its entry in the archive
  };
  struct stamp {
    std::string store, key;
  };
  std::string output_path;
  std::string record;
  // An error here does not make parse() fail: the job still starts, and list_export_files reports
  // the error as the job's outcome.
  result<std::vector<file>> files = std::vector<file>{};  // or why they cannot be packed
  std::optional<stamp> last_backup;

  static result<export_plan> parse(const json& plan) {
    for (const char* key : {"outputPath", "record"})
      if (!is_text(plan, key)) return fail(std::string("the export plan lacks ") + key);
    if (!plan.contains("files") || !plan["files"].is_array()) return fail("the export plan lacks files");
    export_plan out;
    out.output_path = plan["outputPath"].get<std::string>();
    out.record = plan["record"].get<std::string>();
    out.files = parse_files(plan["files"]);
    // The stamp is optional. One that lacks its store or key is treated as absent, and the export
    // then records no date.
    if (plan.contains("stamp") && plan["stamp"].is_object() && is_text(plan["stamp"], "store") &&
        is_text(plan["stamp"], "key"))
      out.last_backup = stamp{plan["stamp"]["store"].get<std::string>(), plan["stamp"]["key"].get<std::string>()};
    return out;
  }

  static result<std::vector<file>> parse_files(const json& list) {
    std::vector<file> files;
    for (const auto& f : list) {
      if (!f.is_object() || !is_text(f, "from") || !f.contains("to"))
        return fail("a file of the export plan is not {from, to}");
      auto to = normal_parts(f["to"]);
      if (!to) return fail(to.error_text());
      // Entries sit under "backup" with forward slashes: a "to" of "/content/a.jpg" becomes
      // "backup/content/a.jpg", the layout run_import expects when it reads an archive.
      std::string name = "backup";
      for (const auto& part : to.value()) name += "/" + part;
      files.push_back({f["from"].get<std::string>(), std::move(name)});
    }
    return files;
  }
};

// The import's plan as the job runs it.
struct backup_jobs::import_plan {
  json statements;                                                      // one transaction
  // As in the export, a bad entry is kept as an error instead of failing parse(). apply_import
  // therefore accepts the plan, and run_import ends the job and clears its folder rather than
  // leave it waiting.
  result<std::vector<import_file>> files = std::vector<import_file>{};  // or why they cannot be moved
  // Handed to the registry when run_import ends; stays an empty object if the plan has no usable
  // one.
  json detail = json::object();

  static result<import_plan> parse(const json& plan) {
    if (!plan.is_object() || !plan.contains("statements") || !plan["statements"].is_array() ||
        !plan.contains("files") || !plan["files"].is_array())
      return fail("the import plan is not {statements, files}");
    import_plan out;
    out.statements = plan["statements"];
    std::vector<import_file> files;
    for (const auto& f : plan["files"]) {
      auto parsed = parse_import_file(f);
      if (!parsed) {
        out.files = fail(parsed.error_text());
        break;
      }
      files.push_back(std::move(parsed).value());
    }
    // Fills the list only if no entry failed; otherwise the error of the first bad entry stays.
    if (out.files) out.files = std::move(files);
    if (plan.contains("detail") && plan["detail"].is_object()) out.detail = plan["detail"];
    return out;
  }
};

// `from` lies in the unpacked archive, `to` in the data folder.
struct backup_jobs::file_move {
  fs::path from, to;
};

backup_jobs::backup_jobs(backup_job_settings settings, std::shared_ptr<shell::job_registry> registry,
                         std::shared_ptr<shell::sql_bridge> sql, std::shared_ptr<shell::store_bridge> store,
                         shell::fs_scope scope)
    : m_settings(std::move(settings)),
      m_registry(std::move(registry)),
      m_sql(std::move(sql)),
      m_store(std::move(store)),
      m_scope(std::move(scope)) {}

backup_jobs::~backup_jobs() = default;

// Spaces out the steps of a job by the configured delay; a delay of zero or less means no sleep.
void backup_jobs::pace() const {
  if (m_settings.step_delay.count() > 0) std::this_thread::sleep_for(m_settings.step_delay);
}

// ---- recovery ----------------------------------------------------------------------------------

result<bool> backup_jobs::row_exists(const std::string& table, const std::string& id) {
  // A placeholder such as $1 can bind a value but not a table name, so the name is joined into the
  // text and must be one of the fixed set.
  if (!journal_tables.count(table)) return fail("not a table of the journal: " + table);
  if (auto loaded = m_sql->load(m_settings.database); !loaded) return fail(loaded.error_text());
  auto rows =
      m_sql->select(m_settings.database, "SELECT 1 AS found FROM " + table + " WHERE id = $1", json::array({id}));
  if (!rows) return fail(rows.error_text());
  // Absent and unknown are different answers: false lets recovery delete a file, while an error
  // makes it keep everything.
  return !rows.value().empty();
}

// Undoes one leftover job. The folder goes last because it holds the journal: if this run is cut
// short too, the next start finds the same list and carries on.
void backup_jobs::recover_folder(const fs::path& folder) {
  std::error_code ec;
  const auto journal = job_journal::read(folder / import_journal_name);
  // Takes away a regular file only, not a link or a folder that has come to stand at that path. An
  // archive already renamed to its final name is no longer found here.
  if (journal.temp && fs::is_regular_file(fs::symlink_status(*journal.temp, ec)) && fs::remove(*journal.temp, ec))
    shell::log_info("backup", "removed " + journal.temp->string() + ", left by an interrupted export");
  for (const auto& f : journal.files) {
    const auto file = join_parts(m_settings.app_data, f.parts);
    // A file that is not there was either not moved yet or already taken back, so the database
    // need not be asked.
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    auto present = row_exists(f.table, f.id);
    if (!present) {
      // Cannot tell whether the rows committed: keep the files and the journal for the next start.
      shell::log_error("backup", "recovery of " + folder.string() + " postponed: " + present.error_text());
      return;
    }
    // Files are moved before rows are written, so a missing row means the transaction did not
    // commit. With A and B in the journal and a kill after A moved, A has no row and is removed,
    // and B was skipped above.
    if (!present.value()) fs::remove(file, ec);
  }
  if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
}

void backup_jobs::recover() {
  // Treats each folder it finds as left over and does not ask whether its job is running, so this
  // must be called before the first export or import of the process.
  m_worker.submit([this] {
    // Imports keep their folders under app_data and exports under base; the set merges the two
    // when they are the same path.
    std::set<fs::path> parents = {m_settings.app_data / jobs_folder_name, m_settings.base / jobs_folder_name};
    for (const auto& parent : parents) {
      std::error_code ec;
      if (!fs::is_directory(parent, ec)) continue;
      for (const auto& entry : fs::directory_iterator(parent, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
          shell::log_info("backup", "undoing the interrupted job " + entry.path().filename().string());
          recover_folder(entry.path());
        } else {
          // Stray files and links are deleted; for a link, remove() takes the link and not what it
          // points to.
          fs::remove(entry.path(), ec);
        }
      }
    }
  });
}

// ---- export ------------------------------------------------------------------------------------

result<std::string> backup_jobs::start_export(const json& plan) {
  // Parsed before the job is registered, so a malformed plan is answered directly and leaves no
  // job behind. Failures after that point reach the caller only through the registry.
  auto parsed = export_plan::parse(plan);
  if (!parsed) return fail(parsed.error_text());
  auto id = m_registry->start("export", "list", "backup");
  if (!id) return id;
  m_worker.submit([this, job = id.value(), p = std::move(parsed).value()] { run_export(job, p); });
  return id;
}

// The archive is packed straight from the content files (the data folder needs no room for a
// copy of the class); only the record lies in the job's folder, with a journal naming the
// archive's temporary file so that a start after a kill removes it.
void backup_jobs::run_export(const std::string& id, const export_plan& plan) {
  const fs::path folder = m_settings.base / jobs_folder_name / id;
  status outcome = caught([&]() -> status {
    auto output = m_scope.check(plan.output_path);
    if (!output) return fail(output.error_text());
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create " + folder.string() + ": " + ec.message());
    const auto record = folder / "backup.json";
    if (auto s = write_text(record, plan.record); !s) return s;
    auto entries = list_export_files(id, plan, record);
    if (!entries) return fail(entries.error_text());
    if (auto s = pack_export(id, entries.value(), output.value(), folder); !s) return s;
    // Comes after packing, so a failed export does not change the date.
    return stamp_backup_date(plan);
  });
  // Runs on success and failure alike, and before finish(), so the folder has been dealt with when
  // the end is announced. Failing to remove it is logged but does not change the outcome.
  if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
  if (!outcome) shell::log_error("backup", "export failed: " + outcome.error_text());
  m_registry->finish(id, outcome, {{"outputPath", plan.output_path}});
}

// The archive's entries: the record, then each content file once, every one checked to be a file
// of the content folder.
result<std::vector<zip_item>> backup_jobs::list_export_files(const std::string& id, const export_plan& plan,
                                                             const fs::path& record) {
  if (!plan.files) return fail(plan.files.error_text());
  const auto& files = plan.files.value();
  const auto content_root = shell::resolved_or_normal(m_settings.app_data / "content");
  std::vector<zip_item> entries = {{"backup/backup.json", record.string()}};
  // Starts with the record's own entry name, so a planned file of that name cannot add a second
  // "backup/backup.json".
  std::set<std::string> named = {entries.front().name};
  m_registry->update(id, "list", 0, files.size());
  std::size_t done = 0;
  for (const auto& f : files) {
    auto from = m_scope.check(f.from);
    if (!from || !shell::path_below(from.value(), content_root))
      return fail("not a content file: " + json(f.from).dump());
    std::error_code ec;
    if (!fs::is_regular_file(from.value(), ec)) return fail("cannot copy " + from.value().string() + ": no such file");
    // For a repeated entry name the first file wins. The later one is still checked and counted:
    // three files of which two share a name end at 3 of 3, with three entries, the record
    // included.
    if (named.insert(f.name).second) entries.push_back({f.name, from.value().string()});
    pace();
    m_registry->update(id, "list", ++done, files.size());
  }
  return entries;
}

status backup_jobs::pack_export(const std::string& id, const std::vector<zip_item>& entries, const fs::path& output,
                                const fs::path& folder) {
  m_registry->update(id, "pack", 0, 0);
  auto packed = zip_files(
      entries, output.string(),
      [&](std::size_t d, std::size_t total) {
        m_registry->update(id, "pack", d, total);
        // No pause after the last step, when d has reached the total.
        if (d < total) pace();
      },
      [&](const fs::path& temp) {
        // The temporary file's name is only learned from this callback, so the journal is written
        // in the midst of packing. recover_folder deletes the file named here.
        return write_text(folder / import_journal_name, job_journal{temp, {}}.to_json().dump());
      });
  if (!packed) return fail(packed.error_text());
  return {};
}

// The time of this backup, for the settings page to show.
status backup_jobs::stamp_backup_date(const export_plan& plan) {
  // No stamp in the plan counts as success.
  if (!plan.last_backup) return {};
  const auto& [store, key] = *plan.last_backup;
  if (auto s = m_store->set(store, key, json(shell::now_ms())); !s) return s;
  return m_store->save(store);
}

// ---- import ------------------------------------------------------------------------------------

result<std::string> backup_jobs::start_import(const std::string& archive) {
  auto zip = m_scope.check(archive);
  if (!zip) return fail(zip.error_text());
  auto id = m_registry->start("import", "unpack", "backup");
  if (!id) return id;
  {
    std::lock_guard lock(m_mutex);
    // The folder lies under app_data, the same tree the files end up in, because a rename cannot
    // cross file systems. The entry must exist before the submit, as run_unpack looks it up with
    // at(), which throws on a missing id.
    m_imports[id.value()].folder = m_settings.app_data / jobs_folder_name / id.value();
  }
  m_worker.submit([this, job = id.value(), path = zip.value().string()] { run_unpack(job, path); });
  return id;
}

namespace {

// Every file below `root` as its parts, in order; a link or anything but a file or a folder refuses
// the archive (the unpacking writes neither, so it was not the unpacking's).
result<parts_list> list_tree(const fs::path& root) {
  parts_list files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // A file at root/backup/content/a.jpg is listed as ["backup", "content", "a.jpg"].
    const auto relative = it->path().lexically_relative(root);
    std::vector<std::string> parts;
    for (const auto& p : relative) parts.push_back(p.string());
    // Looks at the entry itself, so a link is seen as a link and refused below, whatever it points
    // to.
    const auto kind = it->symlink_status(ec);
    // Folders are not listed, so an empty one leaves no trace in the result.
    if (fs::is_directory(kind)) continue;
    if (!fs::is_regular_file(kind))
      return fail("the archive holds a link or a special file: " + relative.generic_string());
    files.push_back(std::move(parts));
  }
  if (ec) return fail("cannot list " + root.string() + ": " + ec.message());
  // Directory iteration has no defined order; sorting makes the list the same each time.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Holds the mutex only to read or change m_imports, not while unpacking, so when_checkable can add
// waiters in the meantime.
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
    // The detailed cause goes to the log only; the page gets the text of `done`.
    if (!cause.empty()) shell::log_error("backup", "cannot extract " + archive + ": " + cause);
    return end_import(id, done);
  }
  auto files = list_tree(unpacked);
  if (!files) return end_import(id, fail(files.error_text()));
  // Worked out before taking the lock, since it touches the disk once for each file under
  // "backup".
  const json answer = checkable_answer(unpacked, files.value());
  std::vector<std::function<void(result<json>)>> waiters;
  {
    // The flag, the list and the waiters change under one lock. A request thus either stands in
    // the swapped list and is answered below, or finds `checkable` set and gets its own answer;
    // none falls in between.
    std::lock_guard lock(m_mutex);
    auto& state = m_imports.at(id);
    state.checkable = true;
    state.files = std::move(files).value();
    waiters.swap(state.waiters);
  }
  // Comes before the answers: a waiter may send its plan at once, which sets the phase to "move",
  // and a later "check" would overwrite that.
  m_registry->update(id, "check");
  // Called with the mutex released, so a waiter can go straight on to apply_import.
  for (auto& w : waiters) w(answer);
}

// What a page checks the archive against: its files, and those whose place in the data folder is
// taken (looked at when asked, as the data folder may change while a page is away).
json backup_jobs::checkable_answer(const fs::path& unpacked, const parts_list& files) const {
  json taken = json::array();
  std::error_code ec;
  for (const auto& parts : files) {
    // Skips what is not below "backup". ["backup", "content", "a.jpg"] is looked up as
    // content/a.jpg in the data folder and, if taken, reported as ["content", "a.jpg"].
    if (parts.size() < 2 || parts.front() != "backup") continue;
    const std::vector<std::string> below(parts.begin() + 1, parts.end());
    // A link counts as taken even when it dangles, in line with move_no_replace.
    if (fs::exists(fs::symlink_status(join_parts(m_settings.app_data, below), ec))) taken.push_back(below);
  }
  return {{"folder", unpacked.string()}, {"files", files}, {"taken", std::move(taken)}};
}

void backup_jobs::when_checkable(const std::string& id, std::function<void(result<json>)> done) {
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end()) return done(fail("no import job " + id + " is running"));
    if (it->second.applied) return done(fail("the import " + id + " has its plan already"));
    if (!it->second.checkable) {
      // Answered later by run_unpack when the archive is ready, or by end_import if the unpacking
      // fails.
      it->second.waiters.push_back(std::move(done));
      return;
    }
  }
  // Off the caller's thread: the answer looks at every file of the archive.
  m_worker.submit([this, id, done = std::move(done)] {
    fs::path folder;
    parts_list files;
    {
      std::lock_guard lock(m_mutex);
      // Looked up again because the job may have ended since the check above. Folder and files are
      // copied, as end_import can erase the entry once the lock is released.
      auto it = m_imports.find(id);
      if (it == m_imports.end()) return done(fail("no import job " + id + " is running"));
      folder = it->second.folder / "archive";
      files = it->second.files;
    }
    done(checkable_answer(folder, files));
  });
}

status backup_jobs::apply_import(const std::string& id, const json& plan) {
  // Parsed before the import is claimed, so after a malformed plan the import still waits and
  // another plan can be sent.
  auto parsed = import_plan::parse(plan);
  if (!parsed) return fail(parsed.error_text());
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end() || !it->second.checkable || it->second.applied)
      return fail("the import " + id + " does not wait for a plan");
    // Tested and set under one lock, so of two plans, or a plan and a refusal, only the first is
    // accepted.
    it->second.applied = true;
  }
  // Set before the submit, so it cannot overwrite progress reported by run_import. The total is 0
  // when the file list is unusable.
  m_registry->update(id, "move", 0, parsed.value().files ? parsed.value().files.value().size() : 0);
  m_worker.submit([this, id, p = std::move(parsed).value()] { run_import(id, p); });
  return {};
}

status backup_jobs::refuse_import(const std::string& id, const std::string& why) {
  {
    std::lock_guard lock(m_mutex);
    auto it = m_imports.find(id);
    if (it == m_imports.end() || !it->second.checkable || it->second.applied)
      return fail("the import " + id + " does not wait for a plan");
    // Shares the flag with apply_import: a plan sent after a refusal is turned down.
    it->second.applied = true;
  }
  // Ending the job deletes the whole unpacked tree, so that is left to the worker.
  m_worker.submit([this, id, why] { end_import(id, fail(why)); });
  return {};
}

// Moves the files in, then writes the rows; until the rows commit, a failure takes every moved file
// back out.
void backup_jobs::run_import(const std::string& id, const import_plan& plan) {
  fs::path folder;
  {
    std::lock_guard lock(m_mutex);
    folder = m_imports.at(id).folder;
  }
  // Lives outside the step so that the files moved so far are still known when the step fails or
  // throws.
  std::vector<fs::path> moved;
  status outcome = caught([&]() -> status {
    if (!plan.files) return fail(plan.files.error_text());
    std::vector<file_move> moves;
    for (const auto& f : plan.files.value())
      moves.push_back({join_parts(folder / "archive" / "backup", f.parts), join_parts(m_settings.app_data, f.parts)});
    // Written before the first move: after a crash, recover() removes moved files whose rows are absent.
    if (auto s = write_text(folder / import_journal_name, job_journal{{}, plan.files.value()}.to_json().dump()); !s)
      return s;
    if (auto s = move_files(id, moves, moved); !s) return s;
    if (auto s = write_rows(id, plan.statements); !s) return s;
    moved.clear();  // committed: the files belong to their rows now
    return {};
  });
  // Empty after a commit, so this loop only acts on a failed import.
  for (const auto& file : moved) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) shell::log_error("backup", "cannot remove " + file.string() + ": " + ec.message());
  }
  // Comes after the rollback because it deletes the folder with the journal; a kill during the
  // loop above leaves the journal for recover() to finish the work.
  end_import(id, outcome, plan.detail);
}

// Each file into its place, none over a file that is there; `moved` names those that are.
status backup_jobs::move_files(const std::string& id, const std::vector<file_move>& moves,
                               std::vector<fs::path>& moved) {
  std::error_code ec;
  for (const auto& m : moves) {
    auto kind = fs::symlink_status(m.from, ec);
    if (!fs::is_regular_file(kind)) return fail("the archive lacks " + m.from.string());
    // The result is not tested here: without the parent folder the move below fails and reports
    // it.
    fs::create_directories(m.to.parent_path(), ec);
    if (auto s = move_no_replace(m.from, m.to); !s) return s;
    // Added right after each move, not at the end: if the third of five fails, the list holds
    // exactly the two to take back.
    moved.push_back(m.to);
    pace();
    m_registry->update(id, "move", moved.size(), moves.size());
  }
  return {};
}

status backup_jobs::write_rows(const std::string& id, const json& statements) {
  m_registry->update(id, "rows", 0, statements.size());
  pace();
  // With no statements the database is not even loaded, and the step succeeds.
  if (!statements.empty()) {
    if (auto loaded = m_sql->load(m_settings.database); !loaded) return fail(loaded.error_text());
    auto written = m_sql->transaction(m_settings.database, statements);
    if (!written) return fail(written.error_text());
  }
  m_registry->update(id, "rows", statements.size(), statements.size());
  return {};
}

// Reached from a failed unpack, from a refusal and from run_import. The entry is erased first, so
// later calls with this id find no job while the folder is being deleted.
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
  // The path is empty when the id had no entry, and then nothing is removed.
  if (!folder.empty())
    if (auto removed = remove_folder(folder); !removed) shell::log_error("backup", removed.error_text());
  if (!outcome) shell::log_error("backup", "import failed: " + outcome.error_text());
  // Answers the requests still parked from the unpacking, which would otherwise never get a reply.
  for (auto& w : waiters) w(fail("the import ended: " + (outcome ? std::string("done") : outcome.error_text())));
  m_registry->finish(id, outcome, detail);
}

// ---- commands ----------------------------------------------------------------------------------

void register_backup_commands(shell::command_table& table, const std::shared_ptr<backup_jobs>& jobs) {
  using shell::arg_type;
  using shell::call_context;
  // Returns the job's id as soon as the plan is accepted; the lambdas hold the shared pointer, so
  // the jobs object lives as long as the table keeps them.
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
  // Asynchronous because the reply may have to wait until the archive is unpacked.
  table.add_async("plugin:backup|import_folder", {{"id", arg_type::text}},
                  [jobs](const call_context&, const json& args, shell::reply_fn reply) {
                    jobs->when_checkable(args["id"].get<std::string>(),
                                         [reply = std::move(reply)](result<json> r) { reply(std::move(r)); });
                  });
  // A null answer means that the plan was taken, not that the import succeeded; its outcome comes
  // through the registry.
  table.add_sync("plugin:backup|import_plan", {{"id", arg_type::text}, {"plan", arg_type::object}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto s = jobs->apply_import(args["id"].get<std::string>(), args["plan"]);
                   if (!s) return fail(s.error_text());
                   return json(nullptr);
                 });
  // Ends a waiting import with the page's own error text as the outcome.
  table.add_sync("plugin:backup|import_refused", {{"id", arg_type::text}, {"error", arg_type::text}},
                 [jobs](const call_context&, const json& args) -> result<json> {
                   auto s = jobs->refuse_import(args["id"].get<std::string>(), args["error"].get<std::string>());
                   if (!s) return fail(s.error_text());
                   return json(nullptr);
                 });
}

}  // namespace varno
